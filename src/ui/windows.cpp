// Framed, filled windows with title, edge and drop shadow, drawn at once.
#include <cstring>

#include "platform/console.h"
#include "ui/cells.h"
#include "ui/disp_ctl.h"

namespace console = platform::console;
using namespace ui;

// Paints text-mode windows in layers, each overwriting cells of the one before: fill, frame, edge,
// shadow, title. The edge comes after the frame because it recolours the characters already there,
// and the title comes last so that its colours survive a sunken edge. Desk and status bars are the
// same window without a frame. Edges go through FillAttribute, which passes each cell to
// SetCellAttribute by way of the cursor position. Columns and rows count from 1, and right and
// bottom are inclusive.
void CDispCtl::DrawWindow(uint8_t left, uint8_t top, uint8_t width, uint8_t height, uint8_t bg,
                          uint8_t frameStyle, uint8_t frameFg, uint8_t shadow, uint8_t titleFg,
                          const char* title, uint8_t edge, uint8_t fillBlank, uint8_t fillFg) {
    const int right = left + width - 1;
    const int bottom = top + height - 1;

    // A blank fill takes the frame colour and ignores fillFg; fillFg matters only for the shade
    // pattern.
    const uint8_t fillAttr = Attr(fillBlank == 1 ? frameFg : fillFg, bg);
    const uint8_t fillChar = fillBlank == 1 ? kBlankChar : kShadeChar;
    for (int row = top; row <= bottom; ++row) {
        PutRun(left, row, width, fillChar, fillAttr);
    }

    if (frameStyle == FrameSingle || frameStyle == FrameDouble) {
        const FrameChars& frame = frameStyle == FrameSingle ? kSingleFrame : kDoubleFrame;
        const uint8_t frameAttr = Attr(frameFg, bg);
        PutRun(left + 1, top, width - 2, frame.horizontal, frameAttr);
        PutRun(left + 1, bottom, width - 2, frame.horizontal, frameAttr);
        for (int row = top + 1; row <= bottom - 1; ++row) {
            PutCell(left, row, frame.vertical, frameAttr);
            PutCell(right, row, frame.vertical, frameAttr);
        }
        PutCell(left, top, frame.topLeft, frameAttr);
        PutCell(right, top, frame.topRight, frameAttr);
        PutCell(left, bottom, frame.bottomLeft, frameAttr);
        // Stored straight into text memory wherever it lies, as a window
        // reaching the last cell of the screen must not scroll it.
        console::PokeCell(right, bottom, frame.bottomRight, frameAttr);
    }

    if (edge == EdgeRaised) DrawRaisedEdge(left, top, width, height, Attr(kBlack, bg));
    if (edge == EdgeSunken) DrawSunkenEdge(left, top, width, height, Attr(kBlack, bg));
    if (shadow == 1) DrawShadow(left, top, right, bottom);
    if (title != nullptr) DrawCenteredTitle(left, top, right, bg, titleFg, title);
}

// Blanks replace whatever lay beneath. For a window from 12,8 to 69,19 the lower strip is row 20,
// columns 14 to 70, and the right strip is columns 70 and 71, rows 9 to 20. The caller must leave
// two columns and one row free.
void CDispCtl::DrawShadow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    PutRun(left + 2, bottom + 1, right - left, kBlankChar, kShadowAttr);
    for (int row = top + 1; row <= bottom + 1; ++row) {
        PutRun(right + 1, row, 2, kBlankChar, kShadowAttr);
    }
}

void CDispCtl::DrawRaisedEdge(uint8_t left, uint8_t top, uint8_t width, uint8_t height,
                              uint8_t attr) {
    const int right = left + width - 1;
    const int bottom = top + height - 1;
    // The bottom-left corner keeps its frame colour; the right column takes in both of its
    // corners.
    FillAttribute(left + 1, bottom, right - 1, bottom, attr);
    FillAttribute(right, top, right, bottom, attr);
}

void CDispCtl::DrawSunkenEdge(uint8_t left, uint8_t top, uint8_t width, uint8_t height,
                              uint8_t attr) {
    const int right = left + width - 1;
    // Mirror of the raised edge: here the top-right corner is left out and the left column
    // includes both corners.
    FillAttribute(left + 1, top, right - 1, top, attr);
    FillAttribute(left, top, left, top + height - 1, attr);
}

void CDispCtl::DrawCenteredTitle(uint8_t left, uint8_t row, uint8_t right, uint8_t bg,
                                 uint8_t fg, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    // Both halves round down: between 12 and 69 an 11-letter title gets 28 - 5 = 23, so it covers
    // columns 35 to 45 with a blank at 34 and 46. The title's length is not checked against the
    // window.
    const int offset = (right - left) / 2 - length / 2;
    const uint8_t attr = Attr(fg, bg);
    PutCell(left + offset - 1, row, kBlankChar, attr);
    PutText(left + offset, row, attr, text);
    PutCell(left + offset + length, row, kBlankChar, attr);
}

void CDispCtl::FillAttribute(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr) {
    // Both corners are included, and a reversed range, such as the inner part of an edge two
    // columns wide, paints nothing. The int counters can pass an end of 255, where a uint8_t would
    // wrap and loop forever.
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (!OnScreen(x, y)) continue;
            // SetCellAttribute works on the cell under the cursor, so the cursor must be moved
            // first; it is not put back afterwards.
            console::GotoXY(x, y);
            SetCellAttribute(attr);
        }
    }
}

void CDispCtl::SetCellAttribute(uint8_t attr) {
    const int x = console::WhereX();
    const int y = console::WhereY();
    console::PokeCell(x, y, console::PeekChar(x, y), attr);
}

void CDispCtl::DrawStatusBar(const char* text, uint8_t fg, uint8_t bg) {
    DrawWindow(1, 25, 80, 1, bg, FrameNone, kBlack, 0, kBlack, nullptr, EdgeNone, 1, kLightGray);
    PutText(2, 25, Attr(fg, bg), text);
}

// The desk starts at row 6, so a height of 19 ends at row 24, just above the status bar.
void CDispCtl::DrawDesk(uint8_t height) {
    DrawWindow(1, 6, 80, height, kLightGray, FrameNone, kBlack, 0, kBlack, nullptr, EdgeNone, 0,
               kLightBlue);
}

void CDispCtl::DrawEmptyStatusBar() {
    DrawWindow(1, 25, 80, 1, kLightGray, FrameNone, kBlack, 0, kBlack, nullptr, EdgeNone, 1,
               kLightGray);
}

void CDispCtl::DrawYesNoKeyHelp() {
    // Clears the whole row first, since the words below cover only part of it.
    DrawEmptyStatusBar();
    const uint8_t keyAttr = Attr(kRed, kLightGray);
    const uint8_t wordAttr = Attr(kBlack, kLightGray);
    PutText(2, 25, keyAttr, "ENTER");
    PutText(8, 25, wordAttr, "Yes");
    PutText(15, 25, keyAttr, "ESC");
    PutText(19, 25, wordAttr, "No");
}

void CDispCtl::WriteAt(uint8_t column, uint8_t row, uint8_t attr, const char* text) {
    PutText(column, row, attr, text);
}
