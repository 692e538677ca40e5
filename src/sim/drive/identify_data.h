// The 512-byte IDENTIFY DEVICE answer of a simulated drive.
#pragma once

#include <cstdint>

#include "sim/drive/drive_config.h"

namespace sim {

// What the drive's current settings change in the answer.
struct IdentifySettings {
    bool smartEnabled = true;
    bool writeCacheEnabled = true;
    bool lookAheadEnabled = true;
};

// Default CHS translation of an LBA capacity: 16 heads, 63 sectors per
// track, at most 16383 cylinders.
struct Geometry {
    uint16_t cylinders;
    uint16_t heads;
    uint16_t sectorsPerTrack;
};
Geometry GeometryOf(uint32_t sectors);

void BuildIdentifyData(const DriveConfig& config, const IdentifySettings& settings,
                       uint8_t data[512]);

}  // namespace sim
