// The legacy ATA register file: every port, register bit and opcode the
// command layer uses, named once.
#pragma once

#include <cstdint>

namespace ata {

// Ports of the primary channel.  Every port of the secondary channel is the
// primary port minus kSecondaryChannelShift.
constexpr uint16_t kPrimaryCommandBlock = 0x1F0;
constexpr uint16_t kPrimaryControlBlock = 0x3F6;
constexpr uint16_t kSecondaryChannelShift = 0x80;

// Offsets in the command block.  Reading and writing the same offset reach
// different registers where two names are given.
constexpr uint16_t kRegData = 0;            // 16-bit data port
constexpr uint16_t kRegErrorFeatures = 1;   // read: error, write: features
constexpr uint16_t kRegSectorCount = 2;
constexpr uint16_t kRegLbaLow = 3;          // sector number / LBA 0-7
constexpr uint16_t kRegLbaMid = 4;          // cylinder low / LBA 8-15
constexpr uint16_t kRegLbaHigh = 5;         // cylinder high / LBA 16-23
constexpr uint16_t kRegDevice = 6;          // device/head
constexpr uint16_t kRegStatusCommand = 7;   // read: status, write: command
// The control block has one port: read alternate status, write device control.

// Status register (and alternate status).
constexpr uint8_t kStatusErr = 0x01;   // error: see the error register
constexpr uint8_t kStatusDrq = 0x08;   // data request: a block is ready at the data port
constexpr uint8_t kStatusDsc = 0x10;   // seek complete
constexpr uint8_t kStatusDf = 0x20;    // device fault
constexpr uint8_t kStatusDrdy = 0x40;  // device ready for commands
constexpr uint8_t kStatusBsy = 0x80;   // busy: no other bit is valid

// Error register values that have their own text.
constexpr uint8_t kErrorAmnf = 0x01;   // address mark not found
constexpr uint8_t kErrorTk0nf = 0x02;  // track 0 not found
constexpr uint8_t kErrorAbrt = 0x04;   // command aborted
constexpr uint8_t kErrorCorr = 0x08;   // data corrected (recovered error)
constexpr uint8_t kErrorIdnf = 0x10;   // ID not found
constexpr uint8_t kErrorUnc = 0x40;    // uncorrectable data
constexpr uint8_t kErrorIcrc = 0x80;   // interface CRC error

// Device control register.
constexpr uint8_t kControlNone = 0x00;  // SRST off, device interrupts not masked
constexpr uint8_t kControlSrst = 0x04;  // software reset of both devices of the channel

// Device register: the constant bits and the device-select bit.
constexpr uint8_t kDeviceChs = 0xA0;
constexpr uint8_t kDeviceLba = 0xE0;
constexpr uint8_t kDeviceSlave = 0x10;

// Opcodes whose data phase the command layer shapes itself, in numeric order.
constexpr uint8_t kCmdReadLong = 0x22;   // READ LONG: data plus ECC bytes
constexpr uint8_t kCmdWriteLong = 0x32;  // WRITE LONG: data plus ECC bytes
constexpr uint8_t kCmdSmart = 0xB0;      // SMART: one sector whatever the count register says
constexpr uint8_t kCmdIdentify = 0xEC;   // IDENTIFY DEVICE: one sector

// Sizes of a data phase.
constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kDwordsPerSector = kSectorBytes / 4;
constexpr uint16_t kCountZeroSectors = 256;  // a sector count register of 0 means 256

// Port of register `offset` on `channel` (0 primary, non-zero secondary).
constexpr uint16_t CommandPort(uint8_t channel, uint16_t offset) {
    return static_cast<uint16_t>(kPrimaryCommandBlock + offset -
                                 (channel ? kSecondaryChannelShift : 0));
}
constexpr uint16_t ControlPort(uint8_t channel) {
    return static_cast<uint16_t>(kPrimaryControlBlock - (channel ? kSecondaryChannelShift : 0));
}

}  // namespace ata
