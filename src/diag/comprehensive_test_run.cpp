// The COMPREHENSIVE TEST: a READ VERIFY scan of every sector, then the
// post-SMART check of the QUICK TEST.
#include "app/talq.h"
#include "diag/megabytes.h"
#include "diag/scan_cursor.h"
#include "diag/test_layout.h"

using namespace diag;

namespace {

constexpr uint8_t kCompSteps[] = {kStepAllAreaScan, kStepCompPostSmart};
constexpr int kCompStepCount = sizeof(kCompSteps) / sizeof(kCompSteps[0]);
constexpr uint32_t kSpanUnitMegabytes = 1000;

// The bar's 50 cells (columns 15 to 64) over the drive.  From 1000 MB up each
// cell stands for `cell` MB of a span cut down to whole thousands of MB, and
// is painted when the scan reaches a multiple of it.  Smaller drives have a
// span of 0 MB; for them each cell stands for a fiftieth of the sectors, so
// the bar still fills once and never runs past its last cell.
struct AllAreaProgress {
    uint32_t total = 0;
    uint32_t span = 0;
    uint32_t cell = 0;
    uint32_t next = 0;
    int cells = 0;

    void Begin(uint32_t drive) {
        total = drive;
        span = MegabytesOf(drive) / kSpanUnitMegabytes * kSpanUnitMegabytes;
        cell = span / kBarCells;
        next = cell;
        cells = 0;
    }

    // Whether the next cell is due once the scan has reached `lba`.
    bool CellDue(uint32_t lba) {
        if (cells >= kBarCells) return false;
        if (cell == 0) {
            return static_cast<uint64_t>(lba) * kBarCells >=
                   static_cast<uint64_t>(total) * (cells + 1);
        }
        const uint32_t mb = MegabytesOf(lba);
        return mb == next && mb <= span;
    }

    void Painted() {
        ++cells;
        next += cell;
    }
};

}  // namespace

bool CTalq::ScanAllArea(int position) {
    const uint32_t total = totalSectors;
    AllAreaProgress progress;
    progress.Begin(total);
    ScanCursor scan;
    bool passed = true;
    scan.Begin(total, 0);
    while (!scan.done && !scan.Exhausted()) {
        if (scan.lastCommand) scan.done = true;
        if (!ScanCommand(position, kStepAllAreaScan, &scan, &passed)) return passed;
        // This scan polls after each command, not before.
        if (PollAbortKey()) {
            abortRequested = 1;
            return true;
        }
        // A small drive may pass several of its cells with one command.
        while (progress.CellDue(scan.lba)) {
            PaintProgressCell(kBarFirstColumn + progress.cells, kCompBarRow);
            progress.Painted();
            if (progress.cell != 0) break;
        }
    }
    return true;
}

bool CTalq::RunComprehensiveTest(int position) {
    DrawDrivePanel(position);
    DrawTestWindow("COMPREHENSIVE TEST", kCompMessageRow, kCompSteps, kCompStepCount,
                   kCompBarRow);
    ReadClock(kSlotTestStart);

    MarkStepRunning(kStepAllAreaScan);
    if (!ScanAllArea(position)) return FailStep(position, kStepAllAreaScan, AlreadyClassified);
    MarkStepPassed(kStepAllAreaScan);
    if (AbortBetweenSteps()) return true;

    MarkStepRunning(kStepCompPostSmart);
    smartResult = PostSmartCheck(position);
    if (SmartVerdictFails(smartResult)) return FailStep(position, kStepCompPostSmart, FailedVerdict);
    MarkStepPassed(kStepCompPostSmart);
    if (AbortBetweenSteps()) return true;
    ReadClock(kSlotTestEnd);
    return true;
}
