// Eight-cell push buttons with a half-block shadow.
#include "platform/console.h"
#include "ui/cells.h"
#include "ui/disp_ctl.h"

using namespace ui;

namespace {
constexpr int kButtonWidth = 8;
}

void CDispCtl::DrawButton(uint8_t x, uint8_t y, uint8_t bg, uint8_t fg, uint8_t surface,
                          uint8_t focusFg, uint8_t labelX, const char* label, uint8_t raised,
                          uint8_t focused) {
    PutRun(x, y, kButtonWidth, kBlankChar, Attr(fg, bg));
    if (raised == 1) {
        // Upper halves in black under the bar and a lower half beside it:
        // a half-height shadow hugging the bar's lower right.
        PutRun(x + 1, y + 1, kButtonWidth, kHalfBlockChar, Attr(surface, kBlack));
        PutCell(x + kButtonWidth, y, kHalfBlockChar, Attr(kBlack, surface));
    } else if (raised == 0) {
        PutRun(x, y + 1, kButtonWidth, kBlankChar, Attr(surface, surface));
    }
    PutText(labelX, y, Attr(focused == 1 ? focusFg : fg, bg), label);
}

void CDispCtl::PressButton(uint8_t x, uint8_t y, uint8_t bg, uint8_t fg, uint8_t surface,
                           uint8_t focusFg, uint8_t labelX, const char* label, uint8_t focused) {
    PutCell(x, y, kBlankChar, Attr(surface, surface));
    DrawButton(x + 1, y, bg, fg, surface, focusFg, labelX + 1, label, 0, focused);
}
