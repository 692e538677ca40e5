// The modal message and question dialog.
#include <cstring>

#include "platform/console.h"
#include "ui/cells.h"
#include "ui/disp_ctl.h"

namespace console = platform::console;
using namespace ui;

namespace {

constexpr int kMaxTextLength = 255;
constexpr int kLineLength = 60;
constexpr uint16_t kOpenStepMs = 6;
constexpr uint32_t kPressPauseMs = 100;

struct ButtonPlace {
    const char* label;
    uint8_t x;
    uint8_t labelX;
    DialogResult result;
};

struct ButtonSetLayout {
    int count;
    ButtonPlace buttons[3];
};

constexpr ButtonSetLayout kButtonSets[] = {
    {1, {{"OK", 37, 40, ResultOk}}},                                        // OkOnly
    {2, {{"OK", 31, 34, ResultOk}, {"Cancel", 42, 43, ResultCancel}}},      // OkCancel
    {2, {{"Yes", 31, 33, ResultYes}, {"No", 42, 45, ResultNo}}},            // YesNo
    {3, {{"Yes", 26, 28, ResultYes}, {"No", 37, 40, ResultNo},
         {"Cancel", 48, 49, ResultCancel}}},                                // YesNoCancel
    {2, {{"Retry", 31, 32, ResultRetry}, {"Cancel", 42, 43, ResultCancel}}},  // RetryCancel
    {3, {{"Abort", 26, 27, ResultAbort}, {"Retry", 37, 38, ResultRetry},
         {"Ignore", 48, 49, ResultIgnore}}},                                // AbortRetryIgnore
};
constexpr int kButtonSetCount = sizeof kButtonSets / sizeof kButtonSets[0];

// The dialog's one save area.  It is not taken from DOS memory, so the
// screen is put back even when memory has run out; dialogs do not nest.
uint8_t screenSave[kScreenSaveBytes];

// The text box inside the window's two-cell margin.
struct TextBox {
    int width, height, left, top;
};

// Sized from the text's length; the minimum widths keep two and three
// buttons inside the window.
TextBox Measure(int length, uint8_t buttonSet) {
    const bool twoButtons = buttonSet == OkCancel || buttonSet == YesNo || buttonSet == RetryCancel;
    const bool threeButtons = buttonSet == YesNoCancel || buttonSet == AbortRetryIgnore;
    if (length >= kLineLength) {
        const int height = length / kLineLength + 3;
        return {kLineLength, height, 10, 12 - height};
    }
    if (length <= 20 && twoButtons) return {24, 3, 27, 10};
    if (length <= 30 && threeButtons) return {34, 3, 22, 10};
    return {length, 3, 39 - length / 2, 10};
}

// Long texts go on consecutive rows of 60 characters from column 12.
void WriteMessage(const char* text, int length, const TextBox& box, uint8_t attr) {
    const int column = length < kLineLength ? 41 - length / 2 : 12;
    for (int i = 0; i < length; ++i) {
        PutCell(column + i % kLineLength, box.top + 2 + i / kLineLength,
                static_cast<uint8_t>(text[i]), attr);
    }
}

// The buttons of one set on the button row, with their focus.
class ButtonRow {
public:
    ButtonRow(CDispCtl& ui, const ButtonSetLayout& set, uint8_t row, uint8_t surface, uint8_t bg,
              uint8_t fg, uint8_t focusFg)
        : ui_(ui), set_(set), row_(row), surface_(surface), bg_(bg), fg_(fg), focusFg_(focusFg) {}

    void Draw() {
        for (int i = 0; i < set_.count; ++i) {
            const ButtonPlace& b = set_.buttons[i];
            ui_.DrawButton(b.x, row_, bg_, fg_, surface_, focusFg_, b.labelX, b.label, 1,
                           i == focus_ ? 1 : 0);
        }
    }

    void MoveFocus() {
        focus_ = (focus_ + 1) % set_.count;
        Draw();
    }

    // The lone OK button is shown pressed with its plain label colour.
    DialogResult Press() {
        const ButtonPlace& b = set_.buttons[focus_];
        ui_.PressButton(b.x, row_, bg_, fg_, surface_, focusFg_, b.labelX, b.label,
                        set_.count == 1 ? 0 : 1);
        console::Delay(kPressPauseMs);
        return b.result;
    }

    int Count() const { return set_.count; }

private:
    CDispCtl& ui_;
    const ButtonSetLayout& set_;
    uint8_t row_, surface_, bg_, fg_, focusFg_;
    int focus_ = 0;
};

// Two-button sets react to Tab and both arrows; three-button sets read the
// character code only, so Tab alone moves their focus; OK alone has none.
DialogResult RunButtons(CDispCtl& ui, ButtonRow& buttons, uint8_t buttonSet) {
    for (;;) {
        platform::KeyStroke key{0, 0};
        if (buttons.Count() == 2) {
            key = ui.ReadKeyStroke();
        } else {
            key.charCode = ui.ReadKey();
        }
        if (key.charCode == kKeyEnter) return buttons.Press();
        if (key.charCode == kKeyEsc) return buttonSet == OkCancel ? ResultEscape : ResultNone;
        const bool arrow = HasScanCode(key, kScanLeft) || HasScanCode(key, kScanRight);
        if (buttons.Count() > 1 && (key.charCode == kKeyTab || (buttons.Count() == 2 && arrow))) {
            buttons.MoveFocus();
        }
    }
}

}  // namespace

DialogResult CDispCtl::MessageBox(const char* text, uint8_t animate, uint8_t bg, uint8_t textFg,
                                  uint8_t frameStyle, uint8_t frameFg, uint8_t shadow,
                                  uint8_t buttonSet, uint8_t buttonBg, uint8_t buttonFg,
                                  uint8_t buttonFocusFg, uint8_t titleFg, const char* title,
                                  uint8_t edge) {
    console::SaveRect(1, 1, platform::kScreenColumns, platform::kScreenRows, screenSave);

    if (text == nullptr) text = "";
    const int length = BoundedLength(text, kMaxTextLength);
    const TextBox box = Measure(length, buttonSet);
    if (animate == 1) {
        OpenWindow(box.left, box.top, box.width + 4, box.height + 4, kOpenStepMs, bg, frameStyle,
                   frameFg, shadow, titleFg, title, edge);
    } else {
        DrawWindow(box.left, box.top, box.width + 4, box.height + 4, bg, frameStyle, frameFg,
                   shadow, titleFg, title, edge, 1, kLightGray);
    }
    WriteMessage(text, length, box, Attr(textFg, bg));

    if (buttonSet >= kButtonSetCount) {
        // The window stays as it is for the caller to deal with.
        return ResultNone;
    }
    ButtonRow buttons(*this, kButtonSets[buttonSet], static_cast<uint8_t>(box.top + box.height + 1),
                      bg, buttonBg, buttonFg, buttonFocusFg);
    buttons.Draw();
    const DialogResult result = RunButtons(*this, buttons, buttonSet);

    console::RestoreRect(1, 1, platform::kScreenColumns, platform::kScreenRows, screenSave);
    return result;
}
