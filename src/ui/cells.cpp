/*
 * Draws text cell by cell: strings and runs both go through PutCell, so clipping and the
 * bottom-right corner are handled in one place.
 */
#include "ui/cells.h"

#include "platform/console.h"
#include "platform/platform.h"

namespace ui {

namespace console = platform::console;

bool OnScreen(int column, int row) {
    return column >= 1 && column <= platform::kScreenColumns && row >= 1 &&
           row <= platform::kScreenRows;
}

void PutCell(int column, int row, uint8_t character, uint8_t attr) {
    if (!OnScreen(column, row)) return;
    if (column == platform::kScreenColumns && row == platform::kScreenRows) {
        console::PokeCell(column, row, character, attr);
        return;
    }
    console::SetAttribute(attr);
    console::GotoXY(column, row);
    console::PutChar(static_cast<char>(character));
}

void PutText(int column, int row, uint8_t attr, const char* text) {
    if (text == nullptr) return;
    // Text never wraps: five characters from column 78 show three, and the rest fall off the row.
    for (; *text != '\0'; ++text, ++column) {
        PutCell(column, row, static_cast<uint8_t>(*text), attr);
    }
}

void PutRun(int column, int row, int count, uint8_t character, uint8_t attr) {
    for (int i = 0; i < count; ++i) PutCell(column + i, row, character, attr);
}

int BoundedLength(const char* text, int limit) {
    if (text == nullptr) return 0;
    // The limit is tested before the character is read, so text needs no terminator within it;
    // ListBox passes 79 to detect items over 78.
    int length = 0;
    while (length < limit && text[length] != '\0') ++length;
    return length;
}

}  // namespace ui
