// The description of one simulated PC: what a machine file (JSON) holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/drive/drive_config.h"

namespace sim {

struct MachineConfig {
    bool realTime = false;
    bool realTimeGiven = false;  // the machine file states realTime itself
    // What every register of a channel without any drive reads: FFh (a
    // floating bus), 7Fh (DD7 pulled down) or 00h (as QEMU).
    uint8_t emptyChannel = 0xFF;
    std::string startTime = "2026-12-16 09:00:00";  // "YYYY-MM-DD HH:MM:SS"
    bool startTimeGiven = false;                    // the machine file states startTime itself
    bool windows = false;
    uint8_t videoMode = 3;
    uint8_t dosMajor = 6;
    uint8_t dosMinor = 22;
    uint64_t memoryBytes = 512 * 1024;  // what DOS allocations may take in all
    std::vector<DriveConfig> drives;

    bool operator==(const MachineConfig&) const = default;
};

}  // namespace sim
