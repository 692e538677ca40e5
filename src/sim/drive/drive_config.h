// The description of one simulated drive: what a machine file's entry in
// "drives" holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/drive/drive_behaviour.h"
#include "sim/drive/drive_faults.h"

namespace sim {

// One entry of the SMART attribute table and of the threshold table.
struct SmartAttribute {
    uint8_t id = 0;
    uint16_t flags = 0;
    uint8_t current = 0;
    uint8_t worst = 0;

    bool operator==(const SmartAttribute&) const = default;
};

struct SmartThreshold {
    uint8_t id = 0;
    uint8_t threshold = 0;

    bool operator==(const SmartThreshold&) const = default;
};

struct SmartConfig {
    bool supported = true;
    bool thresholdExceeded = false;
    // Empty: a usual healthy set.  Thresholds pair with attributes by index.
    std::vector<SmartAttribute> attributes;
    std::vector<SmartThreshold> thresholds;

    bool operator==(const SmartConfig&) const = default;
};

// The error lists of the vendor firmware: `list31` is served as page 0Fh or
// 31h by family, `list32` as page 32h.
struct VendorErrorLists {
    std::vector<Sense> list31;
    std::vector<Sense> list32;

    bool operator==(const VendorErrorLists&) const = default;
};

struct DriveConfig {
    int position = 0;  // 0..3: primary master, primary slave, secondary master, secondary slave
    // A real drive the host opens (such as "/dev/sg2") instead of a simulated
    // one; empty: the simulated drive described by the other fields.
    std::string device;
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
    std::vector<FaultRule> faultRules;  // rules stated directly, after the named ones
    // Media rate of the outermost and innermost zone in MB/s (10^6 bytes);
    // equal values make a constant-speed drive.
    double outerRateMBps = 120.0;
    double innerRateMBps = 60.0;
    // Vendor firmware personality.
    uint16_t family = 0;  // family code; 0: from the model by the drive's own table
    std::string logArea;  // file holding the vendor log area; empty: in memory
    std::vector<uint8_t> guard;  // the five guard bytes the drive expects; empty: default
    // LBA high and mid of the compact log sector, reported in the sense
    // sector where the family reports it; empty: the family's own place.
    std::vector<uint8_t> compactLocation;
    VendorErrorLists errorLists;
    // Where real drives differ from each other (drive_behaviour.h).
    DriveBehaviour behaviour;

    bool operator==(const DriveConfig&) const = default;
};

}  // namespace sim
