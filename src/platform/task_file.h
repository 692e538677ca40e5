// The ATA command block as every side of the bus sees it: the registers as
// the host wrote them (TaskFile) and as the drive returned them
// (ResultRegisters), with the one 28-bit LBA decoder and encoder all of
// them use.
//
// It lives in the platform, the floor every layer may include, because both
// sides of the bus speak it: the simulated drive, the command trace, the
// pass-through and its write guard, the host's observers and the check
// kernel, and the system's own ATA layer if it wants to.  Freestanding:
// <cstdint> only, no library, no exceptions.
#pragma once

#include <cstdint>

namespace platform {

// Device register: bit 6 selects LBA addressing; bits 3-0 are LBA bits
// 27-24 (or the head in CHS addressing).
constexpr uint8_t kTaskFileDeviceLba = 0x40;
constexpr uint8_t kTaskFileAddressNibble = 0x0F;

// Bits 27-0 of an LBA from the device, LBA high, mid and low registers; the
// device register's other bits (LBA mode, the device select bit, the
// obsolete bits 7 and 5) play no part.
constexpr uint32_t DecodeLba28(uint8_t device, uint8_t lbaHigh, uint8_t lbaMid, uint8_t lbaLow) {
    return static_cast<uint32_t>(device & kTaskFileAddressNibble) << 24 |
           static_cast<uint32_t>(lbaHigh) << 16 | static_cast<uint32_t>(lbaMid) << 8 | lbaLow;
}

// Writes bits 27-0 of `lba` into the registers; the device register keeps
// its upper bits (LBA mode, device select).
constexpr void EncodeLba28(uint32_t lba, uint8_t* device, uint8_t* lbaHigh, uint8_t* lbaMid,
                           uint8_t* lbaLow) {
    *lbaLow = static_cast<uint8_t>(lba);
    *lbaMid = static_cast<uint8_t>(lba >> 8);
    *lbaHigh = static_cast<uint8_t>(lba >> 16);
    *device = static_cast<uint8_t>((*device & ~kTaskFileAddressNibble) |
                                   ((lba >> 24) & kTaskFileAddressNibble));
}

// The seven command block registers as the host writes them, in register
// order (offsets 1 to 7 from the channel base).
struct TaskFile {
    uint8_t features = 0;
    uint8_t sectorCount = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t command = 0;

    // From the command block's bytes indexed by their offset from the
    // channel base (byte 0, the data port, is not part of it).
    static TaskFile FromBlock(const uint8_t* block) {
        return {block[1], block[2], block[3], block[4], block[5], block[6], block[7]};
    }

    bool LbaMode() const { return (device & kTaskFileDeviceLba) != 0; }
    // The 28-bit LBA the address registers name in LBA mode.
    uint32_t Lba28() const { return DecodeLba28(device, lbaHigh, lbaMid, lbaLow); }
    void SetLba28(uint32_t lba) { EncodeLba28(lba, &device, &lbaHigh, &lbaMid, &lbaLow); }
    // The sectors the count register asks for (0 stands for 256).
    uint32_t Count() const { return sectorCount == 0 ? 256u : sectorCount; }
};

// The registers as the drive left them at the end of a command, in register
// order (offsets 1 to 7; error and status are the read side of features and
// command).
struct ResultRegisters {
    uint8_t error = 0;
    uint8_t sectorCount = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t status = 0;

    // The 28-bit LBA the drive reports (the failing sector after an error).
    uint32_t Lba28() const { return DecodeLba28(device, lbaHigh, lbaMid, lbaLow); }
    void SetLba28(uint32_t lba) { EncodeLba28(lba, &device, &lbaHigh, &lbaMid, &lbaLow); }
};

}  // namespace platform
