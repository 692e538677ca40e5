// What each command the drive passes on looks like on the wire: its ATA
// protocol, how many sectors it moves and how long the kernel may take.
// The length must be known before the request goes out, and for SMART and
// the vendor commands the sector count register does not give it.  A
// command missing from the table is never sent to the drive.
#pragma once

#include <cstdint>

#include "passthrough/ata_pass_through.h"

namespace passthrough {

struct CommandShape {
    bool permitted = false;
    AtaProtocol protocol = AtaProtocol::NonData;
    uint32_t sectors = 0;
    uint32_t timeoutMs = 0;
};

// IDENTIFY DEVICE is the probe of every position and must give up as
// quickly as the probe does; everything else gets the longest limit a
// caller ever waits.
constexpr uint32_t kProbeTimeoutMs = 2000;
constexpr uint32_t kCommandTimeoutMs = 60000;

// The largest transfer a command may ask for (a sector count of 0).
constexpr uint32_t kMaxTransferSectors = 256;
constexpr uint32_t kSectorBytes = 512;

CommandShape ShapeOf(const platform::TaskFile& taskFile);

}  // namespace passthrough
