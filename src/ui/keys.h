// The keystrokes the system reacts to, as the keyboard BIOS reports them:
// keys with a character are told by their character code, extended keys
// (arrows, paging and function keys) by their scan code with a character
// code of 0.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ui {

// Character codes.
constexpr uint8_t kKeyBackspace = 0x08;
constexpr uint8_t kKeyTab = 0x09;
constexpr uint8_t kKeyEnter = 0x0D;
constexpr uint8_t kKeyEsc = 0x1B;
constexpr uint8_t kKeySpace = 0x20;

// Scan codes of the extended keys.
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF2 = 0x3C;
constexpr uint8_t kScanF3 = 0x3D;
constexpr uint8_t kScanF4 = 0x3E;
constexpr uint8_t kScanF8 = 0x42;
constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;

// True for the extended key with that scan code.  The character code must
// be 0: a keypad digit shares its scan code with an arrow but has a character.
constexpr bool IsExtended(platform::KeyStroke key, uint8_t scanCode) {
    return key.charCode == 0 && key.scanCode == scanCode;
}

}  // namespace ui
