// The full-screen outcome dialog with an Ok button or a Yes/No question.
#include "platform/console.h"
#include "platform/format.h"
#include "ui/cells.h"
#include "ui/disp_ctl.h"

namespace console = platform::console;
using namespace ui;

namespace {

// Puts up a modal dialog on a freshly drawn desk and returns the user's answer as 1 or 0.
// ResultBox paints desk, status bar, opening window and texts in that order, each over the one
// before, and only then hands over to AskYesNo or WaitOk, which draw the buttons and block on the
// keyboard. Focus lives in AskYesNo alone; the buttons hold no state and are simply redrawn.
constexpr int kWindowLeft = 12;
constexpr int kWindowTop = 8;
constexpr int kWindowWidth = 58;
constexpr int kWindowHeight = 12;
// Waited once per column pair: a width of 58 opens from columns 40 and 41 out to 12 and 69, so 28
// steps take 420 ms.
constexpr uint16_t kOpenStepMs = 15;
constexpr int kTextColumn = 15;
constexpr int kFirstLineRow = 10;
constexpr int kButtonRow = 17;
constexpr uint32_t kPressPauseMs = 50;

struct ResultButton {
    uint8_t x;
    uint8_t labelX;
    const char* label;
};
constexpr ResultButton kYes = {31, 33, "Yes"};
constexpr ResultButton kNo = {42, 45, "No"};
constexpr ResultButton kOk = {36, 39, "Ok"};

void DrawResultButton(CDispCtl& ui, const ResultButton& b, uint8_t surface, uint8_t focused) {
    ui.DrawButton(b.x, kButtonRow, kGreen, kBlack, surface, kYellow, b.labelX, b.label, 1,
                  focused);
}

void PressResultButton(CDispCtl& ui, const ResultButton& b, uint8_t surface) {
    ui.PressButton(b.x, kButtonRow, kGreen, kBlack, surface, kYellow, b.labelX, b.label, 1);
    console::Delay(kPressPauseMs);
}

// Yes or No, after the keys typed during the test have been thrown away.
uint8_t AskYesNo(CDispCtl& ui, uint8_t bg) {
    ui.DrawYesNoKeyHelp();
    bool yesFocused = true;
    DrawResultButton(ui, kYes, bg, 1);
    DrawResultButton(ui, kNo, bg, 0);
    // Flushed after the buttons are drawn and before the first read; otherwise an Enter still
    // queued would press the focused Yes at once.
    ui.FlushKeys();
    for (;;) {
        const platform::KeyStroke key = ui.ReadKeyStroke();
        // Esc means No whichever button has the focus, and returns without the press effect.
        if (key.charCode == kKeyEsc) return 0;
        if (key.charCode == kKeyEnter) {
            PressResultButton(ui, yesFocused ? kYes : kNo, bg);
            return yesFocused ? 1 : 0;
        }
        // With two buttons, Tab, Left and Right all come to the same toggle, and both are redrawn
        // so that just one shows the focus.
        if (key.charCode == kKeyTab || HasScanCode(key, kScanLeft) ||
            HasScanCode(key, kScanRight)) {
            yesFocused = !yesFocused;
            DrawResultButton(ui, kYes, bg, yesFocused ? 1 : 0);
            DrawResultButton(ui, kNo, bg, yesFocused ? 0 : 1);
        }
    }
}

// The key's value is ignored and the result is 1, the same as for Yes.
uint8_t WaitOk(CDispCtl& ui, uint8_t bg) {
    PutText(2, 25, Attr(kRed, kLightGray), "Press any key to continue.");
    DrawResultButton(ui, kOk, bg, 1);
    ui.ReadKey();
    PressResultButton(ui, kOk, bg);
    return 1;
}

}  // namespace

uint8_t CDispCtl::ResultBox(uint8_t bg, uint8_t textFg, uint8_t frameFg, uint8_t titleFg,
                            const char* title, uint8_t lineCount, const char* const* lines,
                            uint8_t askYesNo, uint8_t showErrorCode, uint8_t showModel,
                            uint8_t infoRow, const char* model, uint16_t errorCode,
                            const char* errorSuffix, uint8_t showNumber, int16_t number) {
    DrawDesk(19);
    DrawEmptyStatusBar();
    OpenWindow(kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight, kOpenStepMs, bg, FrameDouble,
               frameFg, 1, titleFg, title, EdgeNone);

    const uint8_t textAttr = Attr(textFg, bg);
    // Seven lines fill rows 10 to 16; an eighth would share row 17 with the buttons.
    for (int i = 0; i < lineCount && lines != nullptr; ++i) {
        PutText(kTextColumn, kFirstLineRow + i, textAttr, lines[i]);
    }
    char info[64];
    // The three optional texts start at the same cell, so if several flags are set the later text
    // is written over the earlier.
    if (showErrorCode != 0) {
        const char first = errorSuffix != nullptr ? errorSuffix[0] : ' ';
        // An empty suffix ends at its first character, so the second is not read; a null suffix
        // gives two blanks.
        const char second = errorSuffix != nullptr && first != '\0' ? errorSuffix[1] : ' ';
        platform::Format(info, sizeof info, "Error Code  : %X%c%c", errorCode, first, second);
        PutText(kTextColumn, infoRow, textAttr, info);
    }
    if (showModel != 0) {
        platform::Format(info, sizeof info, "You can now use your %.20s",
                         model != nullptr ? model : "");
        PutText(kTextColumn, infoRow, textAttr, info);
    }
    if (showNumber != 0) {
        platform::Format(info, sizeof info, "%d", number);
        PutText(kTextColumn, infoRow, textAttr, info);
    }

    return askYesNo != 0 ? AskYesNo(*this, bg) : WaitOk(*this, bg);
}
