// The screen both tests share: the drive panel, the test window with its
// checklist, the F10 status bar, the progress bar and the step marking.
#include "app/talq.h"
#include "diag/test_layout.h"
#include "platform/console.h"
#include "ui/cells.h"

namespace diag {
namespace {

// The index is the step number. Rows 14 and 15 occur twice, for steps 3 and 7 and for steps 4 and
// 8, so a checklist holding both steps of such a pair would write one over the other.
constexpr StepLine kStepLines[] = {
    {0, ""},
    {12, "Pre-SMART Check"},
    {13, "Buffer Write/Read Test"},
    {14, "Media Scan for Outer Area (LBA first 150MB)"},
    {15, "Media Scan for Inner Area (LBA last 50MB)"},
    {16, "Fundamental Seek Test (Random Seek and Random Read)"},
    {17, "Post-SMART Check"},
    {14, "Media Scan for All Area"},
    {15, "Post-SMART Check"},
};

// The drive panel: a light-gray panel with a single dark-gray frame.
constexpr int kPanelLeft = 5, kPanelTop = 6, kPanelWidth = 72, kPanelHeight = 17;
constexpr int kPanelLabelLeft = 12, kPanelLabelRight = 40;
constexpr int kPanelFirstRow = 7, kPanelSecondRow = 8;

// The green test window without a frame, its title in yellow.
constexpr int kWindowLeft = 12, kWindowTop = 10, kWindowWidth = 59, kWindowHeight = 12;

struct BarLabel {
    int column;
    const char* text;
};
// Ten columns stand for 20%, counted from column 15: 40% is 15 + 20 = 35.
constexpr BarLabel kBarLabels[] = {{15, "0%"},  {25, "20%"}, {35, "40%"},
                                   {45, "60%"}, {55, "80%"}, {65, "100%"}};
// Only the inner labels get a tick, so these columns must move together with the labels from 20%
// to 80%.
constexpr int kTickColumns[] = {25, 35, 45, 55};

// A panel label; leaves the cursor behind it in the value's attribute.
void PutLabel(int column, int row, const char* label) {
    platform::console::GotoXY(column, row);
    platform::console::SetAttribute(kAttrPanelLabel);
    platform::console::PutString(label);
    platform::console::SetAttribute(kAttrPanelValue);
}

// Returns a pointer into the caller's text, not a copy. The terminator ends the loop, so a text of
// blanks only gives an empty string.
const char* SkipBlanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

}  // namespace

// A step past the table, such as 9, falls back to entry 0 with row 0 and an empty text.
const StepLine& StepLineOf(uint8_t step) {
    return step < sizeof(kStepLines) / sizeof(kStepLines[0]) ? kStepLines[step] : kStepLines[0];
}

}  // namespace diag

using namespace diag;
namespace console = platform::console;

// Must run before DrawTestWindow: the test window lies inside this panel, which would otherwise be
// painted over it. Rows 7 and 8 stay visible above the window's top row 10.
void CTalq::DrawDrivePanel(int position) {
    const DriveRecord& record = records[position];
    DrawDesk(20);
    DrawEmptyStatusBar();
    DrawWindow(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight, ui::kLightGray, FrameSingle,
               ui::kDarkGray, 1, 0, nullptr, EdgeNone, 1, ui::kLightGray);

    PutLabel(kPanelLabelLeft, kPanelFirstRow, "Drive No.    : ");
    console::Printf("%d", position);
    PutLabel(kPanelLabelRight, kPanelFirstRow, "Model Number : ");
    console::Printf("%.20s", record.model);
    PutLabel(kPanelLabelLeft, kPanelSecondRow, "Serial Number: ");
    // Here 12 is a minimum width: a shorter serial number is right-aligned, a longer one is
    // printed whole.
    console::Printf("%12s", SkipBlanks(record.serial));
    PutLabel(kPanelLabelRight, kPanelSecondRow, "Firmware Rev.: ");
    console::Printf("%.8s", record.firmware);
}

void CTalq::DrawTestWindow(const char* title, int messageRow, const uint8_t* steps,
                           int stepCount, int barRow) {
    DrawWindow(kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight, ui::kGreen, FrameNone, 0, 0,
               ui::kYellow, title, EdgeNone, 1, ui::kLightGray);
    WriteAt(kMessageColumn, messageRow, kAttrTestText,
            "The following tests are being performed on the drive.");
    for (int i = 0; i < stepCount; ++i) {
        const StepLine& line = StepLineOf(steps[i]);
        WriteAt(kChecklistColumn, line.row, kAttrTestText, "[ ] ");
        WriteAt(kStepTextColumn, line.row, kAttrTestText, line.text);
    }

    DrawEmptyStatusBar();
    WriteAt(2, 25, kAttrStatusKey, "F10");
    WriteAt(6, 25, kAttrStatusText, "Abort Current Test");

    // 65 - 15 + 1 = 51 columns, one more than the cells that get painted.
    ui::PutRun(kBarFirstColumn, barRow, kBarLastColumn - kBarFirstColumn + 1, kShadeChar,
               kAttrBarCell);
    // The ticks replace shade characters, so they have to follow the run above.
    for (int column : kTickColumns) ui::PutRun(column, barRow, 1, kCharTick, kAttrBarScale);
    for (const BarLabel& label : kBarLabels) {
        WriteAt(label.column, barRow + 1, kAttrBarScale, label.text);
    }
}

void CTalq::MarkStepRunning(uint8_t step) {
    const StepLine& line = StepLineOf(step);
    WriteAt(kStepTextColumn, line.row, kAttrStepRunning, line.text);
}

void CTalq::MarkStepPassed(uint8_t step) {
    const StepLine& line = StepLineOf(step);
    WriteAt(kCheckMarkColumn, line.row, kAttrTestText, "o");
    // Rewriting the same text in the plain attribute ends the blinking set by MarkStepRunning.
    WriteAt(kStepTextColumn, line.row, kAttrTestText, line.text);
}

// The blank replaces whatever the cell held, so a tick disappears once progress reaches its
// column.
void CTalq::PaintProgressCell(int column, int row) {
    ui::PutRun(column, row, 1, ' ', kAttrBarPainted);
}
