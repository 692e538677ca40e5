// Scan codes of set 1 turned into the BIOS keystroke pairs the program reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/pc/key_map.h"

namespace {

using Pair = std::pair<uint8_t, uint8_t>;  // (character code, scan code)

// Feeds scan code bytes one at a time to TranslateScanCode and collects the keystrokes that come
// out. Many bytes give none: releases, prefixes and modifiers only change the KeyState, which is
// passed by reference so that they affect the bytes after them. The tests compare the collected
// pairs with what the BIOS keyboard service would return.
std::vector<Pair> Feed(pc::KeyState& state, std::initializer_list<uint8_t> bytes) {
    std::vector<Pair> keys;
    for (uint8_t byte : bytes) {
        platform::KeyStroke key{};
        if (pc::TranslateScanCode(state, byte, &key)) keys.emplace_back(key.charCode, key.scanCode);
    }
    return keys;
}

struct Case {
    const char* name;
    std::initializer_list<uint8_t> bytes;
    std::vector<Pair> expected;
};

// A release is the press code with bit 7 set, so Enter is 1Ch down and 9Ch up, and only the press
// gives a keystroke. Keys without a character report character code 0 and are told apart by the
// scan code.
TEST(KeyMap, KeysTheProgramUses) {
    const Case cases[] = {
        {"Enter", {0x1C, 0x9C}, {{0x0D, 0x1C}}},
        {"Esc", {0x01, 0x81}, {{0x1B, 0x01}}},
        {"Tab", {0x0F, 0x8F}, {{0x09, 0x0F}}},
        {"Space", {0x39, 0xB9}, {{0x20, 0x39}}},
        {"F10", {0x44, 0xC4}, {{0x00, 0x44}}},
        {"F1", {0x3B}, {{0x00, 0x3B}}},
        // Grey arrows and page keys come with an E0h prefix; service 00h
        // reports them like the keypad's.
        {"grey Up", {0xE0, 0x48, 0xE0, 0xC8}, {{0x00, 0x48}}},
        {"grey Down", {0xE0, 0x50}, {{0x00, 0x50}}},
        {"grey Left", {0xE0, 0x4B}, {{0x00, 0x4B}}},
        {"grey Right", {0xE0, 0x4D}, {{0x00, 0x4D}}},
        {"grey PgUp", {0xE0, 0x49}, {{0x00, 0x49}}},
        {"grey PgDn", {0xE0, 0x51}, {{0x00, 0x51}}},
        {"keypad Up, Num Lock off", {0x48}, {{0x00, 0x48}}},
        {"keypad Enter", {0xE0, 0x1C}, {{0x0D, 0x1C}}},
        {"letters and digits", {0x15, 0x95, 0x31, 0x02}, {{'y', 0x15}, {'n', 0x31}, {'1', 0x02}}},
    };
    for (const Case& c : cases) {
        // A new state for each case, so that a modifier left down or a lock left on does not reach
        // the next one.
        pc::KeyState state;
        EXPECT_EQ(Feed(state, c.bytes), c.expected) << c.name;
    }
}

// Modifiers can change the scan code as well as the character: F10 is 44h alone, 5Dh with Shift,
// 67h with Ctrl and 71h with Alt. Caps Lock and Shift cancel each other for letters, and Num Lock
// and Shift do so on the keypad.
TEST(KeyMap, ModifiersChangeTheKeystroke) {
    const Case cases[] = {
        {"Shift+a", {0x2A, 0x1E, 0xAA, 0x1E}, {{'A', 0x1E}, {'a', 0x1E}}},
        {"right Shift+1", {0x36, 0x02}, {{'!', 0x02}}},
        {"Caps Lock", {0x3A, 0xBA, 0x1E, 0x2A, 0x1E}, {{'A', 0x1E}, {'a', 0x1E}}},
        {"Caps Lock leaves digits", {0x3A, 0x02}, {{'1', 0x02}}},
        {"Shift+Tab", {0x2A, 0x0F}, {{0x00, 0x0F}}},
        {"Ctrl+c", {0x1D, 0x2E}, {{0x03, 0x2E}}},
        {"right Ctrl+c", {0xE0, 0x1D, 0x2E}, {{0x03, 0x2E}}},
        {"Alt+x", {0x38, 0x2D}, {{0x00, 0x2D}}},
        {"Shift+F10", {0x2A, 0x44}, {{0x00, 0x5D}}},
        {"Ctrl+F10", {0x1D, 0x44}, {{0x00, 0x67}}},
        {"Alt+F10", {0x38, 0x44}, {{0x00, 0x71}}},
        {"Alt+1", {0x38, 0x02}, {{0x00, 0x78}}},
        {"Num Lock keypad 8", {0x45, 0xC5, 0x48}, {{'8', 0x48}}},
        {"Num Lock and Shift: keypad 8 is Up", {0x45, 0x2A, 0x48}, {{0x00, 0x48}}},
        // The controller's fake Shift around grey keys must not shift them.
        {"fake Shift", {0xE0, 0x2A, 0xE0, 0x48, 0x1E}, {{0x00, 0x48}, {'a', 0x1E}}},
        {"Shift released", {0x2A, 0xAA, 0x10}, {{'q', 0x10}}},
    };
    for (const Case& c : cases) {
        pc::KeyState state;
        EXPECT_EQ(Feed(state, c.bytes), c.expected) << c.name;
    }
}

// In the Pause sequence, the bytes 1Dh and 45h after E1h would otherwise read as Ctrl and Num
// Lock. The Enter that follows shows that the whole sequence was swallowed and the next key is
// read normally.
TEST(KeyMap, KeysTheServiceDoesNotReport) {
    const Case cases[] = {
        {"releases alone", {0x9C, 0x81}, {}},
        {"Pause sequence", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1C}, {{0x0D, 0x1C}}},
        {"F11 and F12", {0x57, 0x58}, {}},
        {"Windows key", {0xE0, 0x5B, 0xE0, 0xDB}, {}},
        {"keypad 5, Num Lock off", {0x4C}, {}},
        {"Ctrl+1", {0x1D, 0x02}, {}},
    };
    for (const Case& c : cases) {
        pc::KeyState state;
        EXPECT_EQ(Feed(state, c.bytes), c.expected) << c.name;
    }
}

}  // namespace
