// The window that opens sideways from its middle, one column pair per step.
#include <cstring>

#include "platform/console.h"
#include "ui/cells.h"
#include "ui/disp_ctl.h"

namespace console = platform::console;
using namespace ui;

namespace {

constexpr int kMinWidth = 5;
constexpr int kMinHeight = 2;
constexpr int kMinTitledHeight = 3;
constexpr int kTitleMargin = 6;

struct Box {
    int left, top, width, height;
};

// The window as the caller asked for it, made usable: a position on the
// screen and a size that holds a frame (and the title).
Box Usable(int left, int top, int width, int height, const char* title) {
    if (left < 1) left = 1;
    if (left > platform::kScreenColumns) left = platform::kScreenColumns;
    if (top < 1) top = 1;
    if (top > platform::kScreenRows) top = platform::kScreenRows;
    if (width < kMinWidth || height < kMinHeight) {
        if (title == nullptr) {
            if (width < kMinWidth) width = kMinWidth;
            if (height < kMinHeight) height = kMinHeight;
        } else {
            if (width < kMinWidth) width = static_cast<int>(std::strlen(title)) + kTitleMargin;
            if (height < kMinTitledHeight) height = kMinTitledHeight;
        }
    }
    return {left, top, width, height};
}

// Moves (and if need be narrows) a window so that it and its shadow stay on
// the screen: cells written off the screen would land elsewhere.
void FitOnScreen(Box* box, bool shadow) {
    const int lastColumn = platform::kScreenColumns - (shadow ? 2 : 0);
    const int lastRow = platform::kScreenRows - (shadow ? 1 : 0);
    if (box->width > lastColumn) box->width = lastColumn;
    if (box->height > lastRow) box->height = lastRow;
    if (box->left + box->width - 1 > lastColumn) box->left = lastColumn - box->width + 1;
    if (box->top + box->height - 1 > lastRow) box->top = lastRow - box->height + 1;
}

// Draws the columns of the opening window in one attribute.
class Opening {
public:
    Opening(const Box& box, uint8_t frameStyle, uint8_t attr)
        : top_(box.top), bottom_(box.top + box.height - 1), attr_(attr),
          framed_(frameStyle != FrameNone),
          frame_(frameStyle == FrameSingle ? kSingleFrame : kDoubleFrame) {}

    // A column between the sides: the top and bottom lines, blanks between.
    void Interior(int column) const {
        const uint8_t line = framed_ ? frame_.horizontal : kBlankChar;
        PutCell(column, top_, line, attr_);
        for (int row = top_ + 1; row < bottom_; ++row) PutCell(column, row, kBlankChar, attr_);
        PutCell(column, bottom_, line, attr_);
    }

    void LeftSide(int column) const {
        SideAboveBottom(column, frame_.topLeft);
        PutCell(column, bottom_, framed_ ? frame_.bottomLeft : kBlankChar, attr_);
    }

    void RightSide(int column) const {
        SideAboveBottom(column, frame_.topRight);
        // Straight into text memory: the corner may be the screen's last cell.
        console::PokeCell(column, bottom_, framed_ ? frame_.bottomRight : kBlankChar, attr_);
    }

private:
    void SideAboveBottom(int column, uint8_t topCorner) const {
        PutCell(column, top_, framed_ ? topCorner : kBlankChar, attr_);
        const uint8_t side = framed_ ? frame_.vertical : kBlankChar;
        for (int row = top_ + 1; row < bottom_; ++row) PutCell(column, row, side, attr_);
    }

    int top_, bottom_;
    uint8_t attr_;
    bool framed_;
    FrameChars frame_;
};

}  // namespace

void CDispCtl::OpenWindow(uint8_t left, uint8_t top, uint8_t width, uint8_t height,
                          uint16_t delayMs, uint8_t bg, uint8_t frameStyle, uint8_t frameFg,
                          uint8_t shadow, uint8_t titleFg, const char* title, uint8_t edge) {
    console::HideCursor();
    Box box = Usable(left, top, width, height, title);
    FitOnScreen(&box, shadow == 1);
    const int right = box.left + box.width - 1;
    const int bottom = box.top + box.height - 1;
    const int centre = box.left + box.width / 2 - 1;
    const Opening opening(box, frameStyle, Attr(frameFg, bg));

    opening.Interior(centre);
    opening.Interior(centre + 1);
    // The right side has one column more to go than the left for an odd
    // width; during that last step only the right side moves.
    for (int l = centre - 1, r = centre + 2; (l >= box.left) || (r <= right); --l, ++r) {
        if (l >= box.left) opening.LeftSide(l);
        opening.RightSide(r);
        console::Delay(delayMs);
        if (l <= box.left && r >= right) break;
        if (l > box.left) opening.Interior(l);
        opening.Interior(r);
    }

    const uint8_t edgeAttr = Attr(kBlack, bg);
    if (edge == EdgeRaised) DrawRaisedEdge(box.left, box.top, box.width, box.height, edgeAttr);
    if (edge == EdgeSunken) DrawSunkenEdge(box.left, box.top, box.width, box.height, edgeAttr);
    if (shadow == 1) DrawShadow(box.left, box.top, right, bottom);
    if (title != nullptr) DrawCenteredTitle(box.left, box.top, right, bg, titleFg, title);
}
