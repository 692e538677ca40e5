// The least a driver does for a READ VERIFY SECTORS command, written
// straight to the primary channel's ports of the installed machine: the
// task file, the command, alternate status polled until BSY clears, the
// status and the result registers.  What the simulator alone costs a
// command, for the benchmarks to set the engine's cost against.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sim/drive/ata_registers.h"

namespace bench {

constexpr uint32_t kSectorsPerCommand = 256;

inline void Out(uint8_t offset, uint8_t value) {
    platform::OutByte(static_cast<uint16_t>(sim::ata::kCommandBlockBase[0] + offset), value);
}
inline uint8_t In(uint8_t offset) {
    return platform::InByte(static_cast<uint16_t>(sim::ata::kCommandBlockBase[0] + offset));
}
inline void WaitNotBusy() {
    while (platform::InByte(sim::ata::kControlPort[0]) & sim::ata::kStatusBsy) {
    }
}

// One command of up to 256 sectors; false when the drive reported an error.
inline bool ReadVerify(uint32_t lba, uint32_t count) {
    using namespace sim::ata;
    // Bits 7 and 5 set, as hosts set them.
    const uint8_t device =
        static_cast<uint8_t>(0xA0 | kDeviceLba | ((lba >> 24) & kDeviceHeadMask));
    Out(kRegDevice, device);
    WaitNotBusy();
    Out(kRegFeatures, 0);
    Out(kRegSectorCount, static_cast<uint8_t>(count));
    Out(kRegLbaLow, static_cast<uint8_t>(lba));
    Out(kRegLbaMid, static_cast<uint8_t>(lba >> 8));
    Out(kRegLbaHigh, static_cast<uint8_t>(lba >> 16));
    Out(kRegDevice, device);
    Out(kRegCommand, kCmdReadVerify);
    WaitNotBusy();
    const uint8_t status = In(kRegStatus);
    for (uint8_t offset = kRegDevice; offset >= kRegError; --offset) In(offset);
    return (status & kStatusErr) == 0;
}

// Every sector of a drive of `sectors` in 256-sector commands; the number
// of commands.
inline uint64_t ScanWholeDrive(uint32_t sectors) {
    uint64_t commands = 0;
    for (uint32_t lba = 0; lba < sectors; ++commands) {
        const uint32_t count =
            sectors - lba < kSectorsPerCommand ? sectors - lba : kSectorsPerCommand;
        ReadVerify(lba, count);
        lba += count;
    }
    return commands;
}

}  // namespace bench
