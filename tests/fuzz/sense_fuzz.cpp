// A READ VERIFY the drive fails, as a scan meets it: the registers the drive
// leaves (the failing LBA), the sense sector it returns (FBh) and its
// classification by family, the capture of the bad block into the drive
// record, and where the scan goes on.
//
// Input: how READ VERIFY ends (passes, fails, hangs), its error register, the
// five result registers it leaves on failing (sector count, LBA low, mid,
// high, device), a family byte (the drive's firmware and the program's), the
// log entries already taken, a byte of choices (the position, whether the
// sense read is refused), the scan's drive size and start (four bytes each),
// then the sense sector.  What was logged is then restored, and a write
// of any sector but the one the failed read reported unreadable is a finding.
#include "diag/scan_cursor.h"
#include "drive_harness.h"
#include "fuzz_check.h"
#include "support/ata_wire.h"

namespace {

enum Ending : uint8_t { kPasses = 0, kFails = 1, kHangs = 2 };
constexpr uint8_t kFailSense = 0x01;
constexpr uint8_t kStep = 4;
constexpr uint64_t kHangNs = 1000 * sim::kNsPerSecond;

// How READ VERIFY ends and what the drive sends for the sense sector, as the
// drive's rules.  A hung command stays busy far longer than the program waits.
std::vector<sim::FaultRule> Rules(uint8_t ending, uint8_t error,
                                  const std::array<uint8_t, 5>& registers, uint8_t choices,
                                  const std::vector<uint8_t>& sense) {
    const std::vector<sim::CommandMatch> readVerify = {{wire::kOpReadVerify, {}}};
    const sim::CommandMatch readSense{wire::kOpReadSense, {}};
    std::vector<sim::FaultRule> rules;
    if (ending != kPasses) {
        sim::FaultRule ends = test::Refuses(readVerify);
        ends.error = error;
        if (ending == kHangs) {
            ends.time = sim::AbortTime::Fixed;
            ends.busyNs = kHangNs;
        }
        rules.push_back(ends);
        sim::ResultRegisters left{registers[0], registers[1], registers[2], registers[3],
                                  registers[4]};
        rules.push_back(test::Leaves(readVerify, left));
    }
    rules.push_back((choices & kFailSense) ? test::Refuses({readSense})
                                           : test::Sends({readSense}, sense));
    return rules;
}

uint32_t Number(fuzz::FuzzBytes& in) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | in.Byte();
    return value;
}

// The restoration of the block just logged may write one sector only: the
// one the failed READ VERIFY itself reported unreadable (UNC) in the
// registers it left, inside its own range, on the drive under test.  A write
// anywhere else is a finding.
void RestoreAndCheck(fuzz::DriveHarness& harness, int position, uint8_t logged,
                     const std::array<uint8_t, 5>& left) {
    const uint32_t reported = LbaFromRegisters(left[1], left[2], left[3], left[4]);
    DriveRecord& record = harness.records[position];
    record.badBlockCount = static_cast<uint8_t>(record.logCount - logged);
    const sim::TraceEntry* failedRead = nullptr;
    for (const sim::TraceEntry& entry : harness.machine.Trace()) {
        if (entry.command == wire::kOpReadVerify) failedRead = &entry;
    }
    FUZZ_CHECK(failedRead != nullptr);
    const sim::TraceEntry read = *failedRead;
    const size_t before = harness.machine.Trace().size();
    harness.app->RestoreBadBlocks(position);
    const auto trace = harness.machine.Trace();
    for (size_t k = before; k < trace.size(); ++k) {
        const sim::TraceEntry& sent = trace[k];
        if (sent.command != wire::kOpWriteSectors) continue;
        FUZZ_CHECK(sent.position == position);
        FUZZ_CHECK(sent.Count() == 1);
        FUZZ_CHECK((read.error & wire::kErrorUnc) != 0);
        FUZZ_CHECK(sent.Lba28() - read.Lba28() < read.Count());
        FUZZ_CHECK(sent.Lba28() == reported);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::FuzzBytes in(bytes, size);
    const uint8_t ending = in.Byte() % 3;
    const uint8_t error = in.Byte();
    std::array<uint8_t, 5> registers;
    for (uint8_t& r : registers) r = in.Byte();
    const FamilyCode family = fuzz::FamilyFrom(in.Byte());
    const uint8_t logged = in.Byte() % (kLogCapacity + 1);
    const uint8_t choices = in.Byte();
    const uint32_t total = Number(in) & 0x0FFFFFFF;  // 28-bit LBA
    const uint32_t start = total ? Number(in) % total : 0;
    const std::vector<uint8_t> sense = in.Sectors(1);

    const int position = choices >> 6;
    sim::MachineConfig config;
    config.drives = {fuzz::FuzzDrive(position, family)};
    config.drives[0].faultRules = Rules(ending, error, registers, choices, sense);

    fuzz::DriveHarness harness(config);
    CTalq& app = *harness.app;
    app.familyCode = family;
    // A hung command is given up after one second of machine time instead of
    // sixty: the same path, with fewer status polls.
    app.timeoutSeconds = 1;
    DriveRecord& record = harness.records[position];
    record.logCount = logged;
    record.badBlockCount = logged;

    diag::ScanCursor scan;
    scan.Begin(total, start);
    if (scan.Exhausted()) return 0;
    const uint32_t before = scan.lba;
    bool passed = true;
    const bool goesOn = app.ScanCommand(position, kStep, &scan, &passed);

    FUZZ_CHECK(record.logCount <= kLogCapacity);
    FUZZ_CHECK(record.logCount >= logged && record.logCount - logged <= 1);
    FUZZ_CHECK(record.badBlockCount == record.logCount);
    if (record.logCount > logged) {
        FUZZ_CHECK(record.cmdLog[logged][kCmdLogStep] == kStep);
        FUZZ_CHECK(record.cmdLog[logged][kCmdLogCommand] == wire::kOpReadVerify);
    }
    if (ending == kPasses) FUZZ_CHECK(goesOn && scan.lba > before);
    if (goesOn) FUZZ_CHECK(scan.lba <= scan.total && scan.lba + scan.count <= scan.total);
    if (!goesOn && !passed) FUZZ_CHECK(app.errorClass >= kErrorClassTimeout && app.errorClass <= kErrorClassOther);
    if (record.logCount > logged) RestoreAndCheck(harness, position, logged, registers);
    return 0;
}
