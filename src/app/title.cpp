// The title screen and the two-page disclaimer the user accepts before any
// drive is touched.
#include "app/talq.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/platform.h"

namespace console = platform::console;
using namespace ui;

namespace {

// Also written over the disclaimer as a highlight, so its spelling must match the name in
// kDisclaimer letter for letter.
constexpr char kProductName[] = "Zorvale ATA Hard Disk Drive Diagnostic Tool";
constexpr int kVersionMajor = 6;
// Printed with two digits: 20 gives "6.20", while 2 would give "6.02".
constexpr int kVersionMinor = 20;
constexpr char kMakerNotice[] = " Copyright (C) ZORVALE CORPORATION.  All rights reserved.";

// The maker's company name, whole and as split over two disclaimer lines.
constexpr char kCompanyName[] = "ZORVALE CORPORATION";
constexpr char kCompanyFirstWord[] = "ZORVALE";
constexpr char kCompanySecondWord[] = "CORPORATION";
// The product family's name breaks across two lines of page 1, so its highlight is kept in two
// pieces as well.
constexpr char kMakerDrives[] = "Zorvale ATA Hard";
constexpr char kMakerDrivesEnd[] = "Disk Drives";

// Lines 0-14 are page 1, lines 17-30 page 2.  The highlighted names are
// written again over these lines at fixed places, so each line keeps its
// words where the highlights expect them.
constexpr int kDisclaimerLines = 32;
constexpr const char* kDisclaimer[kDisclaimerLines] = {
    " Please read this disclaimer carefully before using the program.",
    " Zorvale ATA Hard Disk Drive Diagnostic Tool examines the state",
    " of a hard disk drive.  It is intended for use with, and will",
    " only test, the members of the family Zorvale ATA Hard",
    " Disk Drives.  Drives of other makers are not tested.",
    " Zorvale ATA Hard Disk Drive Diagnostic Tool runs non-destructive",
    " tests that read the surface of the drive, exercise its buffer",
    " and check its self-monitoring status in order to find defects.",
    " Unreadable sectors are rewritten only with your consent.",
    "",
    " Warning:",
    " Modifying this software in any way may cause loss or corruption",
    " of data.  Wrong settings of the system or a computer virus may",
    " keep a drive from working properly, even when the drive itself",
    " is free of defects.",
    "",
    "",
    " Zorvale ATA Hard Disk Drive Diagnostic Tool IS PROVIDED \"AS IS\"",
    " WITHOUT WARRANTY OF ANY KIND, EITHER EXPRESS OR IMPLIED,",
    " INCLUDING BUT NOT LIMITED TO THE IMPLIED WARRANTIES OF",
    " MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.  THE ENTIRE",
    " RISK AS TO THE RESULTS AND PERFORMANCE OF THE PROGRAM IS YOURS.",
    " TO THE FULLEST EXTENT PERMITTED BY LAW, IN NO EVENT WILL ZORVALE",
    " CORPORATION OR ITS SUPPLIERS BE LIABLE FOR ANY DAMAGES WHATSOEVER",
    " (INCLUDING DAMAGES FOR LOSS OF DATA, LOSS OF BUSINESS PROFITS OR",
    " BUSINESS INTERRUPTION) ARISING OUT OF THE USE OF OR INABILITY TO",
    " USE THIS PROGRAM, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH",
    " DAMAGES.  THE PROGRAM IS SUPPLIED SOLELY FOR THE TESTING OF HARD",
    " DISK DRIVES.  IT MAY NOT BE SOLD OR MODIFIED.  ALL RIGHTS ARE",
    " RESERVED AND REMAIN WITH ZORVALE CORPORATION.",
    " BY CHOOSING AGREE YOU ACCEPT THESE TERMS.",
    "",
};

// Each disclaimer line starts with a blank, so its first word stands in column 8, where several
// highlights begin.
constexpr int kPageColumn = 7;
constexpr int kPageTopRow = 7;
// As wide as the longest disclaimer line. SecondPage erases with this width, so a longer line on
// page 1 would leave its tail on the screen.
constexpr int kPageWidth = 66;
// Inclusive indexes into kDisclaimer. Page 1 fills rows 7 to 21 and page 2 rows 7 to 20, which
// leaves row 21 for the buttons.
constexpr int kPage1First = 0, kPage1Last = 14;
constexpr int kPage2First = 17, kPage2Last = 30;

constexpr uint8_t kPageAttr = Attr(kBlack, kCyan);
// Same background as kPageAttr, so a highlight changes just the letters' colour.
constexpr uint8_t kNameAttr = Attr(kRed, kCyan);
constexpr uint8_t kKeyAttr = Attr(kRed, kLightGray);
constexpr int kButtonRow = 21;
constexpr uint32_t kPressPauseMs = 50;

// Both columns are absolute screen columns, so moving a button means changing x and labelX
// together.
struct DisclaimerButton {
    uint8_t x;
    uint8_t labelX;
    const char* label;
};
constexpr DisclaimerButton kAgree = {31, 32, "Agree"};
constexpr DisclaimerButton kQuit = {42, 44, "Quit"};

}  // namespace

void CTalq::ShowTitle() {
    console::SetAttribute(Attr(kLightGray, kLightGray));
    console::ClearScreen();
    // Rows and columns count from 1, hence the inclusive upper bound.
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        char shade[platform::kScreenColumns + 1];
        for (char& c : shade) c = static_cast<char>(kShadeChar);
        // WriteAt gets the row as a C string, so the array has one more element than the screen
        // has columns.
        shade[platform::kScreenColumns] = '\0';
        WriteAt(1, row, Attr(kLightBlue, kLightGray), shade);
    }
    DrawWindow(9, 1, 63, 4, kBlue, FrameSingle, kYellow, 1, kBlack, nullptr, EdgeNone, 1,
               kLightGray);
    char line[80];
    platform::Format(line, sizeof line, "%s Version %d.%02d", kProductName, kVersionMajor,
                     kVersionMinor);
    WriteAt(12, 2, Attr(kWhite, kBlue), line);
    WriteAt(10, 3, Attr(kWhite, kBlue), kMakerNotice);
}

namespace {

void ShowPage(CDispCtl& ui, int first, int last) {
    for (int line = first; line <= last; ++line) {
        ui.WriteAt(kPageColumn, kPageTopRow + line - first, kPageAttr, kDisclaimer[line]);
    }
}

// Draws both buttons each time, so the one that loses the focus is repainted without it.
void DrawChoice(CDispCtl& ui, bool agreeFocused) {
    ui.DrawButton(kAgree.x, kButtonRow, kGreen, kBlack, kCyan, kYellow, kAgree.labelX,
                  kAgree.label, 1, agreeFocused ? 1 : 0);
    ui.DrawButton(kQuit.x, kButtonRow, kGreen, kBlack, kCyan, kYellow, kQuit.labelX, kQuit.label,
                  1, agreeFocused ? 0 : 1);
}

// Page 1 waits for Space (on) or Esc (quit): true for Space.
bool FirstPage(CDispCtl& ui) {
    ShowPage(ui, kPage1First, kPage1Last);
    ui.WriteAt(8, 8, kNameAttr, kProductName);
    ui.WriteAt(8, 12, kNameAttr, kProductName);
    ui.WriteAt(45, 10, kNameAttr, kMakerDrives);
    ui.WriteAt(8, 11, kNameAttr, kMakerDrivesEnd);
    // Drops keys typed while the page was being drawn, so that an early Space does not skip it.
    ui.FlushKeys();
    for (;;) {
        const uint8_t key = ui.ReadKey();
        if (key == kKeySpace) return true;
        if (key == kKeyEsc) return false;
    }
}

// Draws the page without waiting for a key; Choose reads the answer.
void SecondPage(CDispCtl& ui) {
    char blanks[kPageWidth + 1];
    for (char& c : blanks) c = ' ';
    blanks[kPageWidth] = '\0';
    // Clears all 15 rows of page 1. Page 2 is one line shorter and its lines differ in length, so
    // old text would otherwise remain, also in the button row.
    for (int row = kPageTopRow; row <= kPageTopRow + kPage1Last - kPage1First; ++row) {
        ui.WriteAt(kPageColumn, row, kPageAttr, blanks);
    }
    ShowPage(ui, kPage2First, kPage2Last);
    ui.WriteAt(8, 7, kNameAttr, kProductName);
    ui.WriteAt(65, 12, kNameAttr, kCompanyFirstWord);
    ui.WriteAt(8, 13, kNameAttr, kCompanySecondWord);
    ui.WriteAt(33, 19, kNameAttr, kCompanyName);
}

// Agree or Quit on page 2: 1 for Agree, 0 for Quit and Esc.
uint8_t Choose(CDispCtl& ui) {
    // Agree has the focus at first, so Enter alone accepts the terms.
    bool agreeFocused = true;
    DrawChoice(ui, agreeFocused);
    ui.DrawStatusBar("ENTER OK  TAB Toggle  ESC Quit...", kBlack, kLightGray);
    // Rewrites the key names inside the status bar text, which starts in column 2: TAB has offset
    // 10 there and so stands in column 12.
    ui.WriteAt(2, 25, kKeyAttr, "ENTER");
    ui.WriteAt(12, 25, kKeyAttr, "TAB");
    ui.WriteAt(24, 25, kKeyAttr, "ESC");
    for (;;) {
        // The whole keystroke is needed here, because the arrow keys are recognised by scan code
        // and not by character.
        const platform::KeyStroke key = ui.ReadKeyStroke();
        if (key.charCode == kKeyEsc) return 0;
        if (key.charCode == kKeyEnter) {
            const DisclaimerButton& b = agreeFocused ? kAgree : kQuit;
            ui.PressButton(b.x, kButtonRow, kGreen, kBlack, kCyan, kYellow, b.labelX, b.label, 1);
            // Keeps the pressed button visible for a moment before the caller goes on.
            console::Delay(kPressPauseMs);
            return agreeFocused ? 1 : 0;
        }
        // With two buttons each of these keys simply moves the focus to the other one, so Left on
        // Agree also reaches Quit.
        if (key.charCode == kKeyTab || HasScanCode(key, kScanLeft) ||
            HasScanCode(key, kScanRight)) {
            agreeFocused = !agreeFocused;
            DrawChoice(ui, agreeFocused);
        }
    }
}

}  // namespace

uint8_t CTalq::ShowDisclaimer() {
    ShowTitle();
    DrawStatusBar("Press Space key to continue, ESC to quit...", kBlack, kLightGray);
    WriteAt(8, 25, kKeyAttr, "Space");
    WriteAt(31, 25, kKeyAttr, "ESC");
    FlushKeys();
    OpenWindow(5, 6, 71, 18, 25, kCyan, FrameDouble, kWhite, 1, kYellow, "D I S C L A I M E R",
               EdgeNone);
    // Esc on page 1 counts as Quit, and page 2 is never shown.
    if (!FirstPage(*this)) return 0;
    // An Enter typed right after the Space would otherwise wait in the queue and choose Agree
    // before page 2 could be read.
    FlushKeys();
    SecondPage(*this);
    return Choose(*this);
}
