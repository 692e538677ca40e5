/*
 * Checks how input read through ncurses becomes a BIOS keystroke, a pair of character code and
 * scan code. One table lists input that must give an exact pair, the other input that must give no
 * keystroke at all. Both pass the number together with the flag that says whether it is a key code
 * or a character.
 */
#include "host/terminal_keys.h"

#include <gtest/gtest.h>

#include "host/ncurses_wide.h"

namespace {

struct TerminalKey {
    const char* name;
    // Needed because the two number ranges overlap: KEY_UP as a key code gives 00h/48h, while the
    // same number as a character must be dropped.
    bool isKeyCode;
    uint32_t code;
    // Zero for keys without a character, such as the arrows and F1, which the scan code alone
    // tells apart; y and Y share scan code 15h and differ here.
    uint8_t charCode;
    uint8_t scanCode;
};

// The BIOS pairs of a US keyboard for what a terminal sends.
const TerminalKey kKeys[] = {
    {"Enter (CR)", false, '\r', 0x0D, 0x1C},
    {"Enter (LF)", false, '\n', 0x0D, 0x1C},
    {"keypad Enter", true, KEY_ENTER, 0x0D, 0x1C},
    {"Esc", false, 0x1B, 0x1B, 0x01},
    {"Tab", false, '\t', 0x09, 0x0F},
    {"Space", false, ' ', 0x20, 0x39},
    {"Backspace (DEL)", false, 0x7F, 0x08, 0x0E},
    {"Backspace (Ctrl-H)", false, 0x08, 0x08, 0x0E},
    {"Backspace key code", true, KEY_BACKSPACE, 0x08, 0x0E},
    {"Up", true, KEY_UP, 0x00, 0x48},
    {"Down", true, KEY_DOWN, 0x00, 0x50},
    {"Left", true, KEY_LEFT, 0x00, 0x4B},
    {"Right", true, KEY_RIGHT, 0x00, 0x4D},
    {"PgUp", true, KEY_PPAGE, 0x00, 0x49},
    {"PgDn", true, KEY_NPAGE, 0x00, 0x51},
    {"F1", true, static_cast<uint32_t>(KEY_F(1)), 0x00, 0x3B},
    {"F5", true, static_cast<uint32_t>(KEY_F(5)), 0x00, 0x3F},
    {"F10", true, static_cast<uint32_t>(KEY_F(10)), 0x00, 0x44},
    {"y", false, 'y', 'y', 0x15},
    {"Y", false, 'Y', 'Y', 0x15},
    {"digit 1", false, '1', '1', 0x02},
    {"slash", false, '/', '/', 0x35},
};

TEST(TerminalKeys, KeysBecomeBiosKeystrokes) {
    for (const TerminalKey& key : kKeys) {
        const auto stroke = host::KeyStrokeFromTerminal(key.isKeyCode, key.code);
        // Must stop the test when there is no keystroke, since the next lines dereference the
        // optional.
        ASSERT_TRUE(stroke.has_value()) << key.name;
        EXPECT_EQ(stroke->charCode, key.charCode) << key.name;
        EXPECT_EQ(stroke->scanCode, key.scanCode) << key.name;
    }
}

TEST(TerminalKeys, KeysThePcProgramNeverSeesAreDropped) {
    const struct {
        const char* name;
        bool isKeyCode;
        uint32_t code;
    } dropped[] = {
        {"resize", true, KEY_RESIZE},
        {"mouse", true, KEY_MOUSE},
        {"F11", true, static_cast<uint32_t>(KEY_F(11))},
        {"Home", true, KEY_HOME},
        {"Ctrl-A", false, 0x01},
        {"e acute", false, 0xE9},
        {"character code that equals a key code", false, static_cast<uint32_t>(KEY_UP)},
    };
    for (const auto& key : dropped) {
        EXPECT_FALSE(host::KeyStrokeFromTerminal(key.isKeyCode, key.code).has_value()) << key.name;
    }
}

}  // namespace
