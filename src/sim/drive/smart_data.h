// The SMART READ DATA and READ ATTRIBUTE THRESHOLDS sectors of a simulated
// drive, in the ATA layouts: revision word, 30 entries of 12 bytes from byte
// 2, and a checksum in byte 511 that makes the 512 bytes sum to zero.
#pragma once

#include <cstdint>

#include "sim/drive/drive_config.h"

namespace sim {

// The attributes and thresholds of a drive configured without any: a
// healthy drive's usual set.
const std::vector<SmartAttribute>& DefaultSmartAttributes();
const std::vector<SmartThreshold>& DefaultSmartThresholds();

void BuildSmartData(const SmartConfig& smart, uint8_t data[512]);
void BuildSmartThresholds(const SmartConfig& smart, uint8_t data[512]);

}  // namespace sim
