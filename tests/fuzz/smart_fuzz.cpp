// The SMART answers of a drive and the checks on them: RETURN STATUS's
// registers, the attribute and threshold sectors (paired by index), and the
// post-test check that goes on to the drive's error lists.
//
// Input: a byte of commands the drive fails, a family byte, the LBA mid and
// high bytes RETURN STATUS leaves, the data sector, the threshold sector, then
// the eight-sector pages of the two error lists.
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

constexpr int kEntries = 30;
constexpr int kEntryBytes = 12;

struct DriveAnswers {
    uint8_t fail;
    uint8_t mid, high;
    std::vector<uint8_t> data, thresholds, errorPage, listPage;
};

test::Reply Answer(const DriveAnswers& a, const test::IssuedCommand& c) {
    const auto failed = [&a](uint8_t bit) { return (a.fail & bit) != 0; };
    switch (c.command) {
    case wire::kOpSmart:
        switch (c.features) {
        case wire::kSubSmartEnable: return failed(kFailEnable) ? fuzz::Aborted() : test::Reply::Ok();
        case wire::kSubSmartReturnStatus: {
            if (failed(kFailStatus)) return fuzz::Aborted();
            test::Reply r;
            r.registers = std::array<uint8_t, 5>{c.sectorCount, c.lbaLow, a.mid, a.high, c.device};
            return r;
        }
        case wire::kSubSmartReadData:
            return failed(kFailData) ? fuzz::Aborted() : test::Reply::Data(a.data);
        case wire::kSubSmartReadThresholds:
            return failed(kFailThresholds) ? fuzz::Aborted() : test::Reply::Data(a.thresholds);
        default: return fuzz::Aborted();
        }
    case wire::kOpGuard: return failed(kFailGuard) ? fuzz::Aborted() : test::Reply::Ok();
    case wire::kOpReadPages:
        if (failed(kFailPages)) return fuzz::Aborted();
        return test::Reply::Data(c.features == 0x32 ? a.listPage : a.errorPage);
    default: return fuzz::Aborted();
    }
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

    fuzz::DriveHarness harness;
    CTalq& app = *harness.app;
    app.familyCode = (familyChoice & kFamiliesWithHistory)
                         ? ((familyChoice & 1) ? 3155 : 3160)
                         : fuzz::FamilyFrom(familyChoice);
    harness.machine.onCommand = [&answers](const test::IssuedCommand& c) {
        return Answer(answers, c);
    };
    const int position = familyChoice & 3;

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
