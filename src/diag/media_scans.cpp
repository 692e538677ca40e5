// Steps 3 and 4 of the QUICK TEST: READ VERIFY scans of the first 150 MB and
// the last 50 MB, 256 sectors per command, logging unreadable sectors and
// going on behind them.
#include "app/talq.h"
#include "diag/megabytes.h"
#include "diag/scan_cursor.h"
#include "diag/test_layout.h"
#include "drive/shared_types.h"

using namespace ata;
using namespace diag;

namespace {

constexpr uint32_t kOuterAreaSectors = 307200;  // 150 x 1,048,576 bytes
constexpr uint32_t kInnerAreaSectors = 102400;  // 50 x 1,048,576 bytes
constexpr uint32_t kOuterStepMegabytes = 15;    // one cell per 15 MB: ten cells
constexpr uint32_t kInnerStepMegabytes = 5;     // one cell per 5 MB: ten cells

}  // namespace

// A READ VERIFY of a scan failed (ScanCommand, app/talq.h): classify it and move
// the scan on.
bool CTalq::ScanCommandFailed(int position, uint8_t step, ScanCursor* scan, bool* passed) {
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
