// The drive at position 0 driven straight through the ports, for the
// checks that time a command or a loop of commands without the engine.
#pragma once

#include <cstdint>

namespace scan {

// Polls the alternate status until BSY clears, a bounded number of times
// (minutes of polling); returns the last status read.
uint8_t WaitNotBusy();

// Selects device 0, waits for BSY to clear, writes the task file and the
// command, and gives the device its 400 ns to show BSY.
void SendCommand(uint8_t opcode, uint32_t lba, uint8_t count);

// A non-data command on device 0 with exactly the port accesses, order and
// values of the command layer's passing command (the wait before the
// select, the select, four alternate-status reads, the ready wait on the
// status register, the seven task-file writes, four alternate-status
// reads, the wait for BSY to clear, the status, the eight result-register
// reads) and nothing else: no tick readings, no time limits, nothing kept.
// False when the status shows ERR (the result registers are not read then,
// as the layer does not read them).
bool ProtocolCommand(uint8_t opcode, uint32_t lba, uint8_t count);

}  // namespace scan
