// The drive at position 0 driven straight through the ports, for the
// checks that time a command or a loop of commands without the engine.
#pragma once

#include <cstdint>

namespace check {

// Polls the alternate status until BSY clears, a bounded number of times
// (minutes of polling); returns the last status read.
uint8_t WaitNotBusy();

// Selects device 0, waits for BSY to clear, writes the task file and the
// command, and gives the device its 400 ns to show BSY.
void SendCommand(uint8_t opcode, uint32_t lba, uint8_t count);

}  // namespace check
