// The text console of the 80 x 25 colour text screen, written once over text
// memory and shared by every backend.  It behaves as a DOS console library
// does: positions are 1-based (column, row); writing past column 80 wraps to
// the next row; writing past the last cell scrolls the screen up one row.
// '\r' returns to column 1 and '\n' moves one row down in the same column
// (no carriage return, as direct console output does).
#pragma once

#include <cstdint>
#include <cstddef>

namespace platform::console {

void SetAttribute(uint8_t attribute);
uint8_t Attribute();
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void PutChar(char c);
void PutString(const char* text);
void Printf(const char* format, ...);
void ClearScreen();

// Copies the cells of the rectangle (inclusive corners) row by row into
// `buffer` as (character, attribute) pairs: 2 x width x height bytes.
// Rectangles reaching outside the screen are refused (false, nothing copied).
bool SaveRect(int left, int top, int right, int bottom, void* buffer);
bool RestoreRect(int left, int top, int right, int bottom, const void* buffer);

void HideCursor();
void ShowCursor();  // the normal underline cursor
void Delay(uint32_t milliseconds);

// One cell of text memory, read and written directly (no cursor movement).
void PokeCell(int column, int row, uint8_t character, uint8_t attribute);
uint8_t PeekChar(int column, int row);
uint8_t PeekAttribute(int column, int row);

// BIOS teletype output as DOS standard output uses it: the cell keeps its
// attribute, '\n' starts a new line (DOS turns it into CR LF), '\r' returns
// to column 1, and the screen scrolls past the last row.  For backends.
void Teletype(const char* text, size_t length);

}  // namespace platform::console
