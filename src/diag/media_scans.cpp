// Steps 3 and 4 of the QUICK TEST: READ VERIFY scans of the first 150 MB and
// the last 50 MB, 256 sectors per command, logging unreadable sectors and
// going on behind them.
#include "app/talq.h"
#include "drive/shared_types.h"
#include "diag/megabytes.h"
#include "diag/scan_cursor.h"
#include "diag/test_layout.h"

using namespace ata;
using namespace diag;

namespace {

constexpr uint32_t kOuterAreaSectors = 307200;  // 150 x 1,048,576 bytes
constexpr uint32_t kInnerAreaSectors = 102400;  // 50 x 1,048,576 bytes
constexpr uint32_t kOuterStepMegabytes = 15;    // one cell per 15 MB: ten cells
constexpr uint32_t kInnerStepMegabytes = 5;     // one cell per 5 MB: ten cells

}  // namespace

bool CTalq::ReadVerify(int position, uint32_t lba, uint16_t count) {
    // A count of 256 goes into the 8-bit register as 0.
    LoadTaskFile(0, static_cast<uint8_t>(count), LbaLow(lba), LbaMid(lba), LbaHigh(lba),
                 DeviceForLba(position, lba), kCmdReadVerify);
    return IssueCommand(ChannelOf(position), NonData);
}

// One READ VERIFY command of a scan.  A failed command is classified; a
// logged bad sector moves the scan behind it, and a failure logged without a
// sector the command could have failed on moves it behind the command.
// False when the step ends here: *passed tells whether it ends failed (the
// failure was not a loggable bad sector) or passing (nothing is left to read).
bool CTalq::ScanCommand(int position, uint8_t step, ScanCursor* scan, bool* passed) {
    if (ReadVerify(position, scan->lba, scan->count)) {
        scan->Advance();
        return true;
    }
    DriveRecord& record = records[position];
    record.currentStep = step;
    *passed = ClassifyDeviceError(position);
    if (!*passed) return false;
    const int logged = record.logCount - 1;
    if (record.cmdLog[logged][kCmdLogUnrestorable]) return scan->SkipCommand();
    return scan->SkipBadSector(LoggedLba(record.regLog[logged]));
}

bool CTalq::ScanOuterArea(int position) {
    const uint32_t total = totalSectors;
    ScanCursor scan;
    bool passed = true;
    scan.Begin(total, 0);
    uint32_t next = kOuterStepMegabytes;
    int cells = 0;
    while (scan.lba < kOuterAreaSectors && scan.lba < total) {
        if (PollAbortKey()) {
            abortRequested = 1;
            return true;
        }
        if (!ScanCommand(position, kStepOuterScan, &scan, &passed)) return passed;
        if (MegabytesOf(scan.lba) == next && cells < kCellsPerSegment) {
            PaintProgressCell(kBarOuterScan + cells, kQuickBarRow);
            ++cells;
            next += kOuterStepMegabytes;
        }
    }
    return true;
}

bool CTalq::ScanInnerArea(int position) {
    const uint32_t total = totalSectors;
    // A drive smaller than the inner area is scanned from its first sector.
    const uint32_t start = total > kInnerAreaSectors ? total - kInnerAreaSectors : 0;
    const uint32_t base = MegabytesOf(start);
    ScanCursor scan;
    bool passed = true;
    scan.Begin(total, start);
    uint32_t next = kInnerStepMegabytes;
    int cells = 0;
    while (!scan.done && !scan.Exhausted()) {
        if (PollAbortKey()) {
            abortRequested = 1;
            return true;
        }
        if (scan.lastCommand) scan.done = true;  // the final command, unless it fails
        if (!ScanCommand(position, kStepInnerScan, &scan, &passed)) return passed;
        if (MegabytesOf(scan.lba) - base == next && cells < kCellsPerSegment) {
            PaintProgressCell(kBarInnerScan + cells, kQuickBarRow);
            ++cells;
            next += kInnerStepMegabytes;
        }
    }
    return true;
}
