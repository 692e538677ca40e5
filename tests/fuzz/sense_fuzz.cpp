// A READ VERIFY the drive fails, as a scan meets it: the registers the drive
// leaves (the failing LBA), the sense sector it returns (FBh) and its
// classification by family, the capture of the bad block into the drive
// record, and where the scan goes on.
//
// Input: how READ VERIFY ends, its error register, the five result registers,
// a family byte, the log entries already taken, a byte of choices, the scan's
// drive size and start (four bytes each), then the sense sector.
#include "diag/scan_cursor.h"
#include "drive_harness.h"
#include "fuzz_check.h"
#include "support/ata_wire.h"

namespace {

enum Ending : uint8_t { kPasses = 0, kFails = 1, kHangs = 2 };
constexpr uint8_t kFailSense = 0x01;
constexpr uint8_t kStep = 4;

uint32_t Number(fuzz::FuzzBytes& in) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | in.Byte();
    return value;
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

    fuzz::DriveHarness harness;
    CTalq& app = *harness.app;
    app.familyCode = family;
    const int position = choices >> 6;
    DriveRecord& record = harness.records[position];
    record.logCount = logged;
    record.badBlockCount = logged;
    harness.machine.onCommand = [&](const test::IssuedCommand& c) {
        if (c.command == wire::kOpReadSense) {
            return (choices & kFailSense) ? fuzz::Aborted() : test::Reply::Data(sense);
        }
        if (c.command != wire::kOpReadVerify || ending == kPasses) return test::Reply::Ok();
        if (ending == kHangs) return test::Reply::Hang();
        test::Reply r = test::Reply::Fail(error);
        r.registers = registers;
        return r;
    };

    diag::ScanCursor scan;
    scan.Begin(total, start);
    if (scan.Exhausted()) return 0;
    const uint32_t before = scan.lba;
    bool passed = true;
    const bool goesOn = app.ScanCommand(position, kStep, &scan, &passed);

    FUZZ_CHECK(record.logCount <= kLogCapacity);
    FUZZ_CHECK(record.logCount >= logged && record.logCount - logged <= 1);
    FUZZ_CHECK(record.badBlockCount - logged == record.logCount - logged);
    if (record.logCount > logged) {
        FUZZ_CHECK(record.cmdLog[logged][kCmdLogStep] == kStep);
        FUZZ_CHECK(record.cmdLog[logged][kCmdLogCommand] == wire::kOpReadVerify);
    }
    if (ending == kPasses) FUZZ_CHECK(goesOn && scan.lba > before);
    if (goesOn) FUZZ_CHECK(scan.lba <= scan.total && scan.lba + scan.count <= scan.total);
    if (!goesOn && !passed) FUZZ_CHECK(app.errorClass >= kErrorClassTimeout && app.errorClass <= kErrorClassOther);
    return 0;
}
