// Scan codes of set 1 (what the keyboard controller delivers with
// translation on) turned into BIOS keystroke pairs (character code, scan
// code), as the BIOS keyboard service 00h returns them: letters, digits and
// punctuation with Shift and Caps Lock, Enter, Esc, Tab, Backspace, the
// function keys (also with Shift, Ctrl and Alt), the arrows and the other
// navigation keys of both key blocks, Ctrl and Alt with letters.
//
// Pure translation; the port polling lives in keyboard.cpp.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

struct KeyState {
    bool extended = false;  // an E0h prefix came before this byte
    int pauseBytes = 0;     // bytes of the E1h Pause sequence still to swallow
    bool leftShift = false;
    bool rightShift = false;
    bool ctrl = false;
    bool alt = false;
    bool capsLock = false;
    bool numLock = false;
};

// Feeds one byte from the controller.  True when it completed a keystroke,
// written to *key; false for prefixes, releases, modifiers and keys the
// BIOS service does not report.
bool TranslateScanCode(KeyState& state, uint8_t code, platform::KeyStroke* key);

}  // namespace pc
