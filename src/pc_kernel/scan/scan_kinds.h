// The kinds of whole-drive READ VERIFY scan the QEMU benchmarks compare,
// each over every sector of the drive at position 0, 256 sectors a command:
//   bare    the least a driver must do for each command (wait for BSY to
//           clear, the task file, the command, wait, the status)
//   floor   the command layer's port accesses of a passing command alone
//   layer   the command layer (CAta) alone, without the engine's scan
//   engine  the engine's all-area scan
// All reach the ports through the platform, as the system does.
#pragma once

#include <cstdint>

class CTalq;

namespace scan {

constexpr uint32_t kSectorsPerCommand = 256;

bool IsKind(const char* kind);
// The commands one scan of `sectors` sectors sends.
uint32_t CommandsOf(uint32_t sectors);
// One scan of `kind` over the drive; the commands that failed (the engine:
// 1 when its scan failed).
uint32_t Run(const char* kind, CTalq* talq);

// The application object with its buffers and records and the drive at
// position 0 identified ("... sectors N" printed after `prefix`); null (and
// a line saying why) when that fails.
CTalq* IdentifyDrive(const char* prefix);

void PrintRound(const char* kind, int round, uint32_t commands, uint32_t failed);

}  // namespace scan
