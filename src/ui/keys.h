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

// True for the keystroke with that scan code, whatever its character code:
// the arrows, paging and function keys of the dialogs are told this way, so
// a keypad digit typed with Num Lock on acts as the key it shares a scan
// code with.
constexpr bool HasScanCode(platform::KeyStroke key, uint8_t scanCode) {
    return key.scanCode == scanCode;
}

// True for the extended key with that scan code and a character code of 0,
// for the checks that must not take a keypad digit for it (F10 in a poll).
constexpr bool IsExtended(platform::KeyStroke key, uint8_t scanCode) {
    return key.charCode == 0 && key.scanCode == scanCode;
}

}  // namespace ui
