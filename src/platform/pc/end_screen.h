// The kernel's own last screen, once the program has returned and its
// status has gone to COM1 and the debug-exit port: the status and what it
// means in a box over the program's last screen, then a restart of the PC
// on a key, after a minute without one, or at once on a board without a
// keyboard controller (no key could come).
#pragma once

#include "platform/pc/clock.h"
#include "platform/pc/keyboard.h"

namespace pc {

constexpr uint32_t kEndScreenSeconds = 60;

[[noreturn]] void ShowEndScreenAndRestart(int status, const char* meaning, Keyboard& keyboard,
                                          Clock& clock);

}  // namespace pc
