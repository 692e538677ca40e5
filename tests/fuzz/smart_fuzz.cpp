// The SMART answers of a drive and the checks on them: RETURN STATUS's
// registers, the attribute and threshold sectors (paired by index), and the
// post-test check that goes on to the drive's error lists.
//
// Input: a byte of commands the drive refuses, a family byte (the drive's
// firmware and the one the program takes it for, and the position), the LBA
// mid and high bytes RETURN STATUS leaves, the data sector, the threshold
// sector, then the eight-sector pages of the two error lists.
#include "drive_harness.h"
#include "fuzz_check.h"
#include "support/ata_wire.h"

namespace {

enum FailBit : uint8_t {
    kFailEnable = 0x01,
    kFailStatus = 0x02,
    kFailData = 0x04,
    kFailThresholds = 0x08,
    kFailGuard = 0x10,
    kFailPages = 0x20,
};
// Tells the status answer to be the threshold-exceeded pair itself, which
// random bytes would almost never hit.
constexpr uint8_t kExceededPair = 0x40;
constexpr uint8_t kFamiliesWithHistory = 0x80;
constexpr uint8_t kExceededMid = 0xF4;
constexpr uint8_t kExceededHigh = 0x2C;
constexpr uint8_t kPageList = 0x32;  // the second error list; the first is on 0Fh or 31h by family

constexpr int kEntries = 30;
constexpr int kEntryBytes = 12;

struct DriveAnswers {
    uint8_t fail;
    uint8_t mid, high;
    std::vector<uint8_t> data, thresholds, errorPage, listPage;
};

// The drive's answers as its rules: what it refuses first, then the data and
// registers of the commands it takes.
std::vector<sim::FaultRule> Rules(const DriveAnswers& a) {
    const sim::CommandMatch enable{wire::kOpSmart, wire::kSubSmartEnable};
    const sim::CommandMatch status{wire::kOpSmart, wire::kSubSmartReturnStatus};
    const sim::CommandMatch data{wire::kOpSmart, wire::kSubSmartReadData};
    const sim::CommandMatch thresholds{wire::kOpSmart, wire::kSubSmartReadThresholds};
    const sim::CommandMatch guard{wire::kOpGuard, {}};
    const sim::CommandMatch pages{wire::kOpReadPages, {}};
    const std::pair<uint8_t, sim::CommandMatch> refusals[] = {
        {kFailEnable, enable},         {kFailStatus, status}, {kFailData, data},
        {kFailThresholds, thresholds}, {kFailGuard, guard},   {kFailPages, pages},
    };
    std::vector<sim::FaultRule> rules;
    for (const auto& [bit, command] : refusals) {
        if (a.fail & bit) rules.push_back(test::Refuses({command}));
    }
    sim::ResultRegisters statusPair;
    statusPair.lbaMid = a.mid;
    statusPair.lbaHigh = a.high;
    rules.push_back(test::Leaves({status}, statusPair));
    rules.push_back(test::Sends({data}, a.data));
    rules.push_back(test::Sends({thresholds}, a.thresholds));
    rules.push_back(test::Sends({{wire::kOpReadPages, kPageList}}, a.listPage));
    rules.push_back(test::Sends({pages}, a.errorPage));
    return rules;
}

// The first pre-failure attribute whose threshold reaches its worst value,
// read straight from the two sectors.
int FirstFailing(const std::vector<uint8_t>& data, const std::vector<uint8_t>& thresholds) {
    for (int n = 0; n < kEntries; ++n) {
        const size_t at = 2 + static_cast<size_t>(kEntryBytes) * n;
        if ((data[at + 1] & 0x01) && thresholds[at + 1] >= data[at + 4]) return n;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::FuzzBytes in(bytes, size);
    DriveAnswers answers;
    answers.fail = in.Byte();
    const uint8_t familyChoice = in.Byte();
    answers.mid = in.Byte();
    answers.high = in.Byte();
    if (answers.fail & kExceededPair) answers.mid = kExceededMid, answers.high = kExceededHigh;
    answers.data = in.Sectors(1);
    answers.thresholds = in.Sectors(1);
    answers.errorPage = in.Sectors(8);
    answers.listPage = in.Sectors(8);

    const FamilyCode family = (familyChoice & kFamiliesWithHistory)
                                  ? ((familyChoice & 1) ? 3155 : 3160)
                                  : fuzz::FamilyFrom(familyChoice);
    const int position = familyChoice & 3;
    sim::MachineConfig config;
    config.drives = {fuzz::FuzzDrive(position, family)};
    config.drives[0].faultRules = Rules(answers);

    fuzz::DriveHarness harness(config);
    CTalq& app = *harness.app;
    app.familyCode = family;

    const uint8_t pre = app.PreSmartCheck(position);
    FUZZ_CHECK(pre == kSmartPassed || pre == kSmartThresholdExceeded);
    const uint8_t post = app.PostSmartCheck(position);
    switch (post) {
    case kSmartPassed:
    case kSmartThresholdExceeded:
    case kSmartErrorHistory:
    case kSmartAttributeFailed:
    case CSmart::kSmartReadDataFailed:
    case CSmart::kSmartReadThresholdsFailed:
        break;
    default:
        FUZZ_CHECK(!"an outcome no check gives");
    }
    if (app.attributeTable && app.thresholdTable && !(answers.fail & (kFailData | kFailThresholds))) {
        FUZZ_CHECK(app.FirstFailingAttribute() == FirstFailing(answers.data, answers.thresholds));
    }
    return 0;
}
