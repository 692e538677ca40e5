// The test screen shared by the QUICK and the COMPREHENSIVE TEST: where the
// checklist, the progress bar and its cells are, in which attributes, and
// what each step is called; and the engine's own result values.
#pragma once

#include <cstdint>

#include "drive/shared_types.h"

namespace diag {

// What SMART RETURN STATUS said.
enum SmartStatus : uint8_t {
    kSmartWithinThresholds = 0,
    kSmartExceeded = 1,
    kSmartUnavailable = 2,  // ENABLE OPERATIONS or RETURN STATUS failed
};

// How one half of the seek and read test ended.
enum HalfResult : uint8_t { kHalfDone = 0, kHalfFailed = 1, kHalfAborted = 2 };

// How one SEEK or random read ended: done, an unreadable sector logged (the
// test goes on), or the test must stop.
enum OperationResult : uint8_t { kOpDone = 0, kOpLogged = 1, kOpFailed = 2 };

// Checklist row and text of a step.
struct StepLine {
    uint8_t row;
    const char* text;
};
// Indexed by StepNumber (entry 0 unused).
const StepLine& StepLineOf(uint8_t step);

// Attributes.
constexpr uint8_t kAttrPanelLabel = 0x78;   // dark gray on light gray
constexpr uint8_t kAttrPanelValue = 0x71;   // blue on light gray
constexpr uint8_t kAttrTestText = 0x20;     // black on green
constexpr uint8_t kAttrStepRunning = 0xAF;  // bright white on green, blinking
constexpr uint8_t kAttrStatusKey = 0x74;    // red on light gray
constexpr uint8_t kAttrStatusText = 0x70;   // black on light gray
constexpr uint8_t kAttrBarCell = 0x2F;      // the empty progress bar
constexpr uint8_t kAttrBarScale = 0x2E;     // tick marks and labels
constexpr uint8_t kAttrBarPainted = 0x99;   // a painted progress cell

// The tick mark of the progress bar (code page 437; the bar itself is the
// shade character of the desk).
constexpr uint8_t kCharTick = 0xB3;

// Test window and checklist.
constexpr int kMessageColumn = 15;
constexpr int kQuickMessageRow = 11;
constexpr int kCompMessageRow = 12;
constexpr int kChecklistColumn = 14;  // "[ ] "
constexpr int kCheckMarkColumn = 15;  // between the brackets
constexpr int kStepTextColumn = 18;

// Progress bar: 51 cells from column 15 to 65; labels on the row below.
constexpr int kQuickBarRow = 19;
constexpr int kCompBarRow = 18;
constexpr int kBarFirstColumn = 15;
constexpr int kBarLastColumn = 65;
constexpr int kBarCells = 50;  // painted cells: columns 15 to 64; column 65 never

// Columns where the QUICK TEST's steps paint their ten cells each.
constexpr int kBarStepsOneTwo = 15;   // 0% to 20%, painted at once after step 2
constexpr int kBarOuterScan = 25;
constexpr int kBarInnerScan = 35;
constexpr int kBarSeekHalf = 45;
constexpr int kBarReadHalf = 55;
constexpr int kCellsPerSegment = 10;

}  // namespace diag
