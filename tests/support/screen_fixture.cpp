/*
 * Prepares a machine without drives and a screen whose every cell is known before a test draws on
 * it.
 */
#include "support/screen_fixture.h"

#include "platform/console.h"

namespace test {

void ScreenFixture::Start() {
    Boot();
    platform::console::SetAttribute(0x07);
    platform::console::ClearScreen();
}

void ScreenFixture::PaintPattern() {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
            // Cell (1,1) gets 'c' with 0x8A, its right neighbour 'd' with 0x91; attributes stay
            // within 0x80 to 0xFF.
            const uint8_t character = static_cast<uint8_t>('a' + (column + row) % 26);
            const uint8_t attr = static_cast<uint8_t>(0x80 + (column * 7 + row * 3) % 0x80);
            platform::console::PokeCell(column, row, character, attr);
        }
    }
}

}  // namespace test
