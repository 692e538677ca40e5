// The random LBAs of the seek and read test.
#pragma once

#include <cstdint>

namespace diag {

// A linear congruential generator with a 32-bit state: state = state x
// 22695477 + 1, returning bits 16 to 30 (0 to 32767).  The program's state
// starts at 1 and is never reseeded, so a fresh run draws the same numbers.
uint16_t NextRandom(uint32_t* state);

// One random LBA below `total`: h = draw & 0Fh, m = draw, l = draw & FFh,
// drawn in this order; (h << 24) + (m << 8) + l modulo `total`, and no higher
// than total - 64 so that a 64-sector read stays on the drive.
uint32_t RandomLba(uint32_t* state, uint32_t total);

// Sectors read at each random LBA and the distance kept from the end.
constexpr uint32_t kRandomReadSectors = 64;

}  // namespace diag
