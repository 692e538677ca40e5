/*
 * Writes characters and attributes straight into text memory and keeps the cursor and the current
 * attribute in the installed machine's console state. Text output goes through Put or Teletype,
 * which share Control for the control characters and Advance for wrapping and scrolling. Both move
 * only the stored cursor, so each public output function ends with SyncCursor to bring the
 * hardware cursor along once per call. The rectangle and cell functions leave the cursor alone.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstring>

#include "platform/format.h"
#include "platform/platform.h"

namespace platform::console {
namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kCursorHiddenBit = 0x20;
constexpr uint8_t kUnderlineStart = 6;
constexpr uint8_t kUnderlineEnd = 7;

ConsoleState& State() { return Machine().console; }

// Each cell takes two bytes, character then attribute. Column 1, row 1 is at offset 0, and column
// 80, row 25 at (24 * 80 + 79) * 2 = 3998. Nothing is checked here, so positions have to be on the
// screen already.
uint8_t* Cell(int column, int row) {
    return Machine().TextMemory() + ((row - 1) * kScreenColumns + (column - 1)) * 2;
}

bool OnScreen(int column, int row) {
    return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

void SyncCursor() { Machine().SetCursorPosition(State().column, State().row); }

void ScrollUp(uint8_t fillAttribute) {
    uint8_t* memory = Machine().TextMemory();
    const int rowBytes = kScreenColumns * 2;
    // The source and destination overlap by all but one row, so this has to be memmove and not
    // memcpy. 24 rows of 160 bytes move up, and the last row is then blanked.
    std::memmove(memory, memory + rowBytes, (kScreenRows - 1) * rowBytes);
    for (int column = 1; column <= kScreenColumns; ++column) {
        uint8_t* cell = Cell(column, kScreenRows);
        cell[0] = kBlank;
        cell[1] = fillAttribute;
    }
}

// The column stays as it is. On the last row the text moves instead of the cursor, and the fill
// attribute is used only then.
void LineFeed(uint8_t fillAttribute) {
    ConsoleState& state = State();
    if (state.row < kScreenRows) {
        ++state.row;
    } else {
        ScrollUp(fillAttribute);
    }
}

// Moves the cursor one cell on, wrapping and scrolling like a DOS console.
void Advance(uint8_t fillAttribute) {
    ConsoleState& state = State();
    // The wrap happens as soon as column 80 is written, not at the next character. Writing at
    // column 80 of row 25 therefore scrolls at once and leaves the cursor at column 1 of row 25.
    if (++state.column > kScreenColumns) {
        state.column = 1;
        LineFeed(fillAttribute);
    }
}

// Handles the control characters both outputs share; true when `c` was one.
bool Control(char c, uint8_t fillAttribute) {
    ConsoleState& state = State();
    switch (c) {
    case '\r': state.column = 1; return true;
    case '\n': LineFeed(fillAttribute); return true;
    // Moves back without erasing, and stops at column 1 instead of going to the row above.
    case '\b': if (state.column > 1) --state.column; return true;
    // The bell is swallowed: it makes no sound and prints no cell.
    case '\a': return true;
    default: return false;
    }
}

void Put(char c) {
    ConsoleState& state = State();
    if (Control(c, state.attribute)) return;
    uint8_t* cell = Cell(state.column, state.row);
    cell[0] = static_cast<uint8_t>(c);
    cell[1] = state.attribute;
    Advance(state.attribute);
}

}  // namespace

void SetAttribute(uint8_t attribute) { State().attribute = attribute; }
uint8_t Attribute() { return State().attribute; }

void GotoXY(int column, int row) {
    if (!OnScreen(column, row)) return;  // as a DOS console: ignored
    State().column = column;
    State().row = row;
    SyncCursor();
}

int WhereX() { return State().column; }
int WhereY() { return State().row; }

void PutChar(char c) {
    Put(c);
    SyncCursor();
}

void PutString(const char* text) {
    while (*text != '\0') Put(*text++);
    SyncCursor();
}

void Printf(const char* format, ...) {
    // Longer output is cut to 511 characters, since FormatV keeps the last byte for the
    // terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    FormatV(text, sizeof text, format, args);
    va_end(args);
    PutString(text);
}

void ClearScreen() {
    const uint8_t attribute = State().attribute;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            PokeCell(column, row, kBlank, attribute);
        }
    }
    GotoXY(1, 1);
}

bool SaveRect(int left, int top, int right, int bottom, void* buffer) {
    // With both corners on the screen and in order, every cell between them is on it too, so the
    // loop needs no further check.
    if (!OnScreen(left, top) || !OnScreen(right, bottom) || left > right || top > bottom) {
        return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
    for (int row = top; row <= bottom; ++row, out += rowBytes) {
        std::memcpy(out, Cell(left, row), rowBytes);
    }
    return true;
}

// The buffer has to hold a rectangle of the same width and height as the one saved, since no size
// is stored in it. The position may differ, which moves the saved picture.
bool RestoreRect(int left, int top, int right, int bottom, const void* buffer) {
    if (!OnScreen(left, top) || !OnScreen(right, bottom) || left > right || top > bottom) {
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    const size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
    for (int row = top; row <= bottom; ++row, in += rowBytes) {
        std::memcpy(Cell(left, row), in, rowBytes);
    }
    return true;
}

// On VGA-style hardware this bit in the start line switches the cursor off, so the end line does
// not matter.
void HideCursor() { Machine().SetCursorShape(kCursorHiddenBit, 0); }
void ShowCursor() { Machine().SetCursorShape(kUnderlineStart, kUnderlineEnd); }
void Delay(uint32_t milliseconds) { Machine().DelayMs(milliseconds); }

void PokeCell(int column, int row, uint8_t character, uint8_t attribute) {
    if (!OnScreen(column, row)) return;
    uint8_t* cell = Cell(column, row);
    cell[0] = character;
    cell[1] = attribute;
}

// Outside the screen the result is 0, which cannot be told from a cell that really holds 0.
uint8_t PeekChar(int column, int row) { return OnScreen(column, row) ? Cell(column, row)[0] : 0; }
uint8_t PeekAttribute(int column, int row) {
    return OnScreen(column, row) ? Cell(column, row)[1] : 0;
}

void Teletype(const char* text, size_t length) {
    constexpr uint8_t kScrollFill = 0x07;
    for (size_t i = 0; i < length; ++i) {
        // DOS writes a C line end as carriage return and line feed.
        if (text[i] == '\n') State().column = 1;
        if (Control(text[i], kScrollFill)) continue;
        // Only the character byte is written, so the text takes on the colours already in the
        // cell. The fill attribute matters just for a row that scrolling brings in.
        Cell(State().column, State().row)[0] = static_cast<uint8_t>(text[i]);
        Advance(kScrollFill);
    }
    SyncCursor();
}

}  // namespace platform::console
