// The identification pass over the four drive positions, the classification
// of what answers, and the warning screen when nothing does.
#include <cstring>

#include "app/talq.h"
#include "drive/model_table.h"
#include "ui/colors.h"

using namespace ui;

namespace {

// Absent positions must not hold the pass up for the usual minute.
constexpr uint16_t kDiscoveryTimeoutSeconds = 2;

// The progress bar: 40 cells on row 14, ten per position.
constexpr uint8_t kBarRow = 14;
constexpr uint8_t kBarLeft = 20;
constexpr int kBarCells = 40;
constexpr int kCellsPerPosition = 10;

// Zeroes the whole field, not just its first character, so nothing of an earlier, longer text
// stays behind the terminator.
void ClearText(char* text, size_t size) { std::memset(text, 0, size); }

// Paints the parts of the screen that stay fixed during the pass, with the bar as 40 shaded cells.
// PaintDiscoveryBar later covers these cells ten at a time, so this has to run before the first
// position is probed.
void DrawIdentificationWindow(CDispCtl& ui) {
    const uint8_t text = Attr(kBlack, kLightGray);
    ui.DrawDesk(20);
    ui.DrawEmptyStatusBar();
    ui.DrawWindow(10, 11, 60, 6, kLightGray, FrameSingle, kBlack, 0, kBlack, nullptr, EdgeNone, 1,
                  kLightGray);
    ui.WriteAt(17, 13, text, "Identifying HDDs connected to your system.....");
    char bar[kBarCells + 1];
    std::memset(bar, kShadeChar, kBarCells);
    bar[kBarCells] = '\0';
    ui.WriteAt(kBarLeft, kBarRow, Attr(kGreen, kLightGray), bar);
    ui.WriteAt(17, kBarRow, text, "0%");
    ui.WriteAt(61, kBarRow, text, "100%");
    ui.WriteAt(2, 25, Attr(kRed, kLightGray), "Please wait for a moment.");
}

}  // namespace

// Gives every position its "None" text up front. ClassifyPosition relies on this: it returns
// without writing a row when no drive answers.
void CTalq::ResetDriveRows() {
    for (int p = 0; p < kDrivePositions; ++p) rows::WriteNoneRow(driveRows[p], p);
}

// Probes the positions in order and returns how many drives answered, split by maker. A position
// without a drive adds to neither count, so two zeros mean that nothing was found.
CTalq::DriveCounts CTalq::DiscoverDrives() {
    ResetDriveRows();
    DrawIdentificationWindow(*this);
    DriveCounts counts = {0, 0};
    // The short limit is a member that outlives this loop, so it must be put back before
    // returning; otherwise later drive commands would run with two seconds as well.
    timeoutSeconds = kDiscoveryTimeoutSeconds;
    for (int p = 0; p < kDrivePositions; ++p) {
        ProbePosition(p, true, &counts);
        // Painted after the probe, so the bar shows finished positions: after position 1, 20 of
        // the 40 cells are filled.
        PaintDiscoveryBar(p);
    }
    timeoutSeconds = kDefaultTimeoutSeconds;
    return counts;
}

// Clears what the record says about an earlier drive or test, identifies the position again and
// passes the result on for classification. The drive is reset first only when the caller asks for
// it.
void CTalq::ProbePosition(int position, bool resetFirst, DriveCounts* counts) {
    if (KeyPressed()) ReadKeyStroke();
    DriveRecord& record = records[position];
    ClearText(record.model, sizeof record.model);
    // With tested at 0, RefreshTestedRow leaves the row written by discovery alone until a test
    // has set the flag.
    record.tested = 0;
    record.logCount = 0;
    if (resetFirst) ResetDevice(position);
    const bool identified = IdentifyAndParse(position);
    // An F10 confirmed during the identification leaves the drive's answer
    // unparsed in the read buffer, and the fields would still describe the
    // previous position's drive; parsing it here keeps the row truthful.
    if (identified && abortRequested != 0) ParseIdentifyData();
    ClassifyPosition(position, identified, counts);
}

// Turns the current CIdent fields into the position's class, record texts and list row. The fields
// must already be parsed for this position, because they are shared by all positions. Counts are
// only added to, so the caller has to start them at zero.
void CTalq::ClassifyPosition(int position, bool identified, DriveCounts* counts) {
    DriveRecord& record = records[position];
    if (!identified) {
        record.driveClass = kClassNoDrive;
        ClearText(record.model, sizeof record.model);
        ClearText(record.serial, sizeof record.serial);
        ClearText(record.firmware, sizeof record.firmware);
        return;
    }
    if (!IsMakersModel(CIdent::model)) {
        record.driveClass = kClassOtherSupplier;
        ++counts->other;
    } else {
        // An unsupported model still counts as the maker's own, so the number on the configuration
        // screen can be higher than the number of drives that can be tested.
        record.driveClass = notSupported != 0 ? kClassUnsupported : kClassSupported;
        ++counts->ownBrand;
    }
    // The copies below take their length from the record's fields; a size that differed from the
    // CIdent field would cut the text or read past its end.
    static_assert(sizeof record.model == sizeof CIdent::model);
    static_assert(sizeof record.serial == sizeof CIdent::serial);
    static_assert(sizeof record.firmware == sizeof CIdent::firmware);
    std::memcpy(record.model, CIdent::model, sizeof record.model);
    std::memcpy(record.serial, CIdent::serial, sizeof record.serial);
    std::memcpy(record.firmware, CIdent::firmware, sizeof record.firmware);

    char* row = driveRows[position];
    switch (record.driveClass) {
        case kClassOtherSupplier:
            rows::WriteTextRow(row, position, rows::kOtherSupplierText);
            break;
        case kClassUnsupported:
            rows::WriteTextRow(row, position, rows::kUnsupportedText);
            break;
        // Only a supported drive gets here, since the position without a drive has already
        // returned. familyCode still belongs to the drive just identified and decides the row's
        // layout.
        default:
            rows::WriteDiscoveryRow(row, position, record.model, record.serial, familyCode);
            break;
    }
}

// Fills the ten cells of one position with blanks in green on green, which look solid. Position 2
// starts at column 20 + 10 * 2 = 40 and ends at column 49.
void CTalq::PaintDiscoveryBar(int position) {
    char cells[kCellsPerPosition + 1];
    std::memset(cells, ' ', kCellsPerPosition);
    cells[kCellsPerPosition] = '\0';
    WriteAt(static_cast<uint8_t>(kBarLeft + kCellsPerPosition * position), kBarRow,
            Attr(kGreen, kGreen), cells);
}

namespace {

// One text line of the warning, with its absolute screen row and its own foreground colour. Row 18
// has no entry in the table, which leaves a gap between the causes and the advice.
struct WarningLine {
    uint8_t row;
    uint8_t fg;
    const char* text;
};

constexpr WarningLine kWarningLines[] = {
    {7, kBlack, "No Hard Disk Drive has been identified in your system."},
    {8, kBlack, "The following are the possible causes:"},
    {9, kRed, "- HDD POWER CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
    {10, kBlue, "  (After turning off the power to the system, please"},
    {11, kBlue, "   check the HDD power cable.)"},
    {12, kRed, "- HDD INTERFACE CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
    {13, kBlue, "  (After turning off the power to the system, please"},
    {14, kBlue, "   check the HDD interface cable.)"},
    {15, kRed, "- HDD MASTER-SLAVE SETTING IS INCORRECT"},
    {16, kBlue, "  (After turning off the power to the system, please"},
    {17, kBlue, "   confirm the appropriate jumper setting for the HDD."},
    {19, kBlack, "Please power down your PC system, check the above items,"},
    {20, kBlack, "and then restart the program."},
    {21, kBlack, "If after checking the possible causes, the problem still"},
    {22, kBlack, "persists, it is possible that the HDD itself is faulty."},
};

constexpr uint8_t kWarningColumn = 13;

}  // namespace

// Waits for a key before returning; the buffers are still allocated then, and RunInteractive frees
// them.
void CTalq::ShowNoDriveWarning() {
    DrawWindow(5, 6, 72, 18, kLightGray, FrameSingle, kDarkGray, 0, kDarkGray, "W A R N I N G",
               EdgeNone, 1, kLightGray);
    DrawEmptyStatusBar();
    for (const WarningLine& line : kWarningLines) {
        WriteAt(kWarningColumn, line.row, Attr(line.fg, kLightGray), line.text);
    }
    WriteAt(2, 25, Attr(kRed, kLightGray), "Press any key to exit.");
    ReadKey();
}
