// The configuration screen: the list of the four drive positions from which
// the user picks a drive, and the row of a drive after its test.
#include "app/talq.h"
#include "platform/format.h"
#include "ui/colors.h"

using namespace ui;

namespace {

constexpr char kArrowUp = 0x18;
constexpr char kArrowDown = 0x19;

constexpr uint8_t kCountsColumn = 13;
constexpr uint8_t kCountsRow = 18;

void DrawConfigurationStatusBar(CDispCtl& ui) {
    const uint8_t key = Attr(kRed, kLightGray);
    const uint8_t word = Attr(kBlack, kLightGray);
    const char arrows[] = {kArrowUp, kArrowDown, '\0'};
    ui.DrawEmptyStatusBar();
    ui.WriteAt(2, 25, key, "ENTER");
    ui.WriteAt(21, 25, key, arrows);
    ui.WriteAt(37, 25, key, "ESC");
    ui.WriteAt(8, 25, word, "Select Item");
    ui.WriteAt(24, 25, word, "Scroll Item");
    ui.WriteAt(41, 25, word, "Exit");
}

// The green window under the list: how many drives were found and what to do.
void DrawInstructions(CDispCtl& ui, CTalq::DriveCounts counts) {
    const uint8_t text = Attr(kBlack, kGreen);
    const uint8_t maker = Attr(kRed, kGreen);
    ui.DrawWindow(10, 17, 61, 6, kGreen, FrameNone, kYellow, 1, kBlack, "  ", EdgeNone, 1,
                  kLightGray);
    char line[64];
    platform::Format(line, sizeof line, "%d ZORVALE HDD(s) and %d HDD(s) (Other Supplier)",
                     counts.ownBrand, counts.other);
    ui.WriteAt(kCountsColumn, kCountsRow, text, line);
    ui.WriteAt(kCountsColumn, 19, text, "are connected to your system.  To start the QUICK TEST,");
    ui.WriteAt(kCountsColumn, 20, text, "select a ZORVALE HDD and press the 'ENTER' key.");
    ui.WriteAt(kCountsColumn, 21, text, "The test result will be saved automatically.");
    // The maker's name stands out in red; the first place assumes a
    // one-digit count before it.
    ui.WriteAt(15, kCountsRow, maker, "ZORVALE");
    ui.WriteAt(22, 20, maker, "ZORVALE");
}

}  // namespace

int16_t CTalq::RunDriveList() {
    const char* items[kDrivePositions];
    for (int p = 0; p < kDrivePositions; ++p) items[p] = driveRows[p];
    const uint16_t groupSizes[] = {kDrivePositions};
    return ListBox(4, 9, 1, FrameNone, kCyan, kBlack, kCyan, 0, rows::kHeading, kBlue, items,
                   kDrivePositions, kDrivePositions, 1, groupSizes, kLightGray, EdgeNone, 0, 0, 0);
}

int8_t CTalq::SelectDrive(DriveCounts counts) {
    DrawDesk(19);
    DrawConfigurationStatusBar(*this);
    DrawWindow(2, 7, 78, 9, kCyan, FrameSingle, kBlack, 0, kYellow, "HDD System Configuration",
               EdgeNone, 1, kLightGray);
    DrawInstructions(*this, counts);
    const int16_t chosen = RunDriveList();
    return chosen >= 0 && chosen < kDrivePositions ? static_cast<int8_t>(chosen) : -1;
}

void CTalq::UpdateDriveRow(int position) {
    const DriveRecord& record = records[position];
    rows::TestedColumns columns;
    if (blocksRestorable == 1) {
        columns.status = rows::kStatusDone;
    } else {
        columns.status = record.result == kResultPassed ? rows::kStatusPass : rows::kStatusFail;
    }
    columns.errorCode = record.errorCode;
    columns.suffix[0] = record.codeModelChar;
    columns.suffix[1] = record.codeSerialDigit;
    // familyCode is the tested drive's: every test identifies it again first.
    rows::WriteTestedRow(driveRows[position], position, record.model, record.serial, familyCode,
                         columns);
}
