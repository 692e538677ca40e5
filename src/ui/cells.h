// Cell-level drawing shared by the user-interface files.
#pragma once

#include <cstdint>

namespace ui {

constexpr uint8_t kBlankChar = ' ';
constexpr uint8_t kHalfBlockChar = 0xDC;  // lower half block
constexpr uint8_t kScreenSaveAttr = 0x07;
constexpr uint8_t kShadowAttr = 0x07;

// Frame characters of one style.
struct FrameChars {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameChars kSingleFrame = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDoubleFrame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

bool OnScreen(int column, int row);

// Writes one cell through the console (cursor placed, character written in
// attr).  The last cell of the screen is stored straight into text memory,
// because writing it through the console would scroll the screen; cells off
// the screen are skipped.
void PutCell(int column, int row, uint8_t character, uint8_t attr);

// PutCell for each character of text from (column, row) on one row.
void PutText(int column, int row, uint8_t attr, const char* text);

// Writes `count` copies of one character from (column, row) on one row.
void PutRun(int column, int row, int count, uint8_t character, uint8_t attr);

// Length of text, counting at most `limit` characters.
int BoundedLength(const char* text, int limit);

}  // namespace ui
