// What a simulated drive keeps for its vendor commands.
#pragma once

#include <array>
#include <cstdint>

#include "sim/drive/drive_config.h"
#include "sim/drive/vendor_family.h"
#include "sim/drive/vendor_log_area.h"

namespace sim {

// The guard bytes a drive expects by default (features, sector count, LBA
// low, LBA mid, LBA high of the guard command).
constexpr std::array<uint8_t, 5> kDefaultGuard = {0x5A, 0xA5, 0xC3, 0x3C, 0x96};

struct VendorState {
    // From the machine file's family, else from the model; code 0: no vendor
    // firmware (every vendor command aborted).
    FamilyPersonality personality;
    std::array<uint8_t, 5> guard = kDefaultGuard;
    bool unlocked = false;  // the guard passed since the last reset
    VendorLogArea log;

    void Configure(const DriveConfig& config);
};

}  // namespace sim
