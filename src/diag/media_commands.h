// Register values of the commands the test engine sends: the media commands
// of the scans, the seek and read test, the buffer test and the rewrite of
// bad blocks, and the SET FEATURES codes around that rewrite.
#pragma once

#include <cstdint>

#include "ata/ata_registers.h"

namespace diag {

// Opcodes, in numeric order.
constexpr uint8_t kCmdReadSectors = 0x20;     // READ SECTORS (PIO data-in)
constexpr uint8_t kCmdWriteSectors = 0x30;    // WRITE SECTORS (PIO data-out)
constexpr uint8_t kCmdReadVerify = 0x40;      // READ VERIFY SECTORS with retries, no data
constexpr uint8_t kCmdSeek = 0x70;            // SEEK
constexpr uint8_t kCmdReadBuffer = 0xE4;      // READ BUFFER (one sector from the drive's buffer)
constexpr uint8_t kCmdWriteBuffer = 0xE8;     // WRITE BUFFER (one sector into the drive's buffer)

// SET FEATURES codes (features register), in numeric order.
constexpr uint8_t kFeatureEnableWriteCache = 0x02;
constexpr uint8_t kFeatureDisableReadAhead = 0x55;
constexpr uint8_t kFeatureDisableWriteCache = 0x82;
constexpr uint8_t kFeatureEnableReadAhead = 0xAA;

// The sector count register holds 8 bits; a count of 256 is written as 0.
constexpr uint16_t kMaxSectorsPerCommand = 256;

constexpr uint8_t ChannelOf(int position) { return static_cast<uint8_t>(position / 2); }
constexpr uint8_t DeviceBit(int position) {
    return (position % 2) ? ata::kDeviceSlave : 0;
}
// Device register of a command without an address (SMART, the buffer commands).
constexpr uint8_t DeviceNoAddress(int position) {
    return static_cast<uint8_t>(ata::kDeviceChs | DeviceBit(position));
}
// Device register of a 28-bit LBA command: LBA mode, the device, LBA bits 27..24.
constexpr uint8_t DeviceForLba(int position, uint32_t lba) {
    return static_cast<uint8_t>(ata::kDeviceLba | DeviceBit(position) | ((lba >> 24) & 0x0F));
}
constexpr uint8_t LbaLow(uint32_t lba) { return static_cast<uint8_t>(lba); }
constexpr uint8_t LbaMid(uint32_t lba) { return static_cast<uint8_t>(lba >> 8); }
constexpr uint8_t LbaHigh(uint32_t lba) { return static_cast<uint8_t>(lba >> 16); }

// The 28-bit LBA carried by the four address registers as the drive reports them.
constexpr uint32_t LbaFromRegisters(uint8_t low, uint8_t mid, uint8_t high, uint8_t device) {
    return (static_cast<uint32_t>(device & 0x0F) << 24) | (static_cast<uint32_t>(high) << 16) |
           (static_cast<uint32_t>(mid) << 8) | low;
}

}  // namespace diag
