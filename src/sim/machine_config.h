// The description of one simulated PC: what a machine file (JSON) holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct SmartConfig {
    bool supported = true;
    bool thresholdExceeded = false;
    // Rows of {id, flags, current, worst} and {id, threshold}.
    std::vector<std::vector<int>> attributes;
    std::vector<std::vector<int>> thresholds;

    bool operator==(const SmartConfig&) const = default;
};

struct DriveConfig {
    int position = 0;  // 0..3: primary master, primary slave, secondary master, secondary slave
    std::string model;
    std::string serial;
    std::string firmware;
    uint32_t sectors = 0;  // LBA capacity, at most 0FFFFFFFh
    uint8_t variantByte = 0;
    std::vector<uint32_t> badSectors;
    SmartConfig smart;
    std::string image;    // sparse raw file of the user sectors; empty: in memory
    std::vector<std::string> faults;  // named failure injections
    std::map<std::string, uint32_t> faultLbas;  // fault name -> LBA where it applies
    // Media rate of the outermost and innermost zone in MB/s (10^6 bytes);
    // equal values make a constant-speed drive.
    double outerRateMBps = 120.0;
    double innerRateMBps = 60.0;
    // Vendor firmware personality.
    uint16_t family = 0;  // family code; 0: from the model by the drive's own table
    std::string logArea;  // file holding the vendor log area; empty: in memory
    std::vector<uint8_t> guard;  // the five guard bytes the drive expects; empty: default
    // "list31" (served as page 0Fh or 31h by family) and "list32": rows of
    // {sense key, additional sense code, qualifier}.
    std::map<std::string, std::vector<std::vector<int>>> errorLists;

    bool operator==(const DriveConfig&) const = default;
};

struct MachineConfig {
    bool realTime = false;
    std::string startTime = "2026-12-16 09:00:00";  // "YYYY-MM-DD HH:MM:SS"
    bool windows = false;
    uint8_t videoMode = 3;
    uint8_t dosMajor = 6;
    uint8_t dosMinor = 22;
    uint64_t memoryBytes = 512 * 1024;  // what DOS allocations may take in all
    std::vector<DriveConfig> drives;

    bool operator==(const MachineConfig&) const = default;
};

}  // namespace sim
