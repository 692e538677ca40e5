// Exit statuses of the host program itself, apart from the statuses the PC
// program returns.  They avoid every status the program can return: 0, 1,
// 245, the 240..246 and 152 codes of the silent run and its detail bytes
// (01h, 03h..08h, 30h, 31h, 99h).
#pragma once

namespace host {

// A bad command line, machine file, drive file, key script, screen-log or
// result path, or a terminal that cannot be started: nothing was run, no
// file was made.
constexpr int kExitStartError = 2;
// The program waited for a keystroke and the key script had none left.
constexpr int kExitKeysExhausted = 250;
// The terminal is smaller than 80 x 25: nothing was run.
constexpr int kExitTerminalTooSmall = 251;
// The run was stopped: the screen log or the result file refused a write,
// or the simulated PC itself failed (a C++ exception from the machine).
constexpr int kExitMachineFailure = 252;
// Ended by a stop signal (INT, QUIT, TERM, HUP): 128 + the signal number,
// as a shell reports it.
constexpr int kExitSignalBase = 128;

}  // namespace host
