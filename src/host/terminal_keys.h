// Terminal keys as BIOS keystrokes (character code, scan code), with the
// same pairs a key script uses.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace host {

// One key as ncurses reports it from wget_wch: a key code (KEY_UP, KEY_F(1)
// ...) when `isKeyCode`, else a character.  nullopt for keys the PC program
// never sees (mouse, resize, Home, Ctrl combinations, non-ASCII).
std::optional<platform::KeyStroke> KeyStrokeFromTerminal(bool isKeyCode, uint32_t code);

}  // namespace host
