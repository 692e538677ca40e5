// The drives the tests run on, as descriptions for the simulated PC: one
// supported drive to start from, changed field by field where a test needs
// another drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/pc/machine_config.h"

namespace test {

inline constexpr uint32_t kSupportedSectors = 2000000;

// Sectors of the supported drive that a test makes bad to reach one test
// and not the other.  Read by the QUICK TEST's first scan:
inline constexpr uint32_t kOuterSector = 150000;
inline constexpr uint32_t kOtherOuterSector = 200000;
// Read only by the COMPREHENSIVE TEST: between the QUICK TEST's two scanned
// areas, and not under its random reads of this drive.
inline constexpr uint32_t kMiddleSectors[] = {1000000, 1100000, 1200000, 1300000, 1400000, 1500000};

// A supported ZORVALE drive (family 3160, compact record) with SMART data
// that passes.  Its error-code suffix is "L8": the model's eleventh
// character, and the last digit of 5 + 6 + 7 from the serial number's last
// three characters.
sim::DriveConfig SupportedDrive(int position = 0, uint32_t sectors = kSupportedSectors);

// The same drive under another model string (and IDENTIFY variant byte),
// so that its firmware takes that model's family.
sim::DriveConfig DriveOfModel(const std::string& model, int position = 0, uint8_t variantByte = 0);

sim::MachineConfig MachineWith(std::vector<sim::DriveConfig> drives);

}  // namespace test
