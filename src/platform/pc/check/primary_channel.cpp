/*
 * Drives the primary ATA channel by polling: SendCommand selects the device and issues a command,
 * and WaitNotBusy waits for the drive.
 */
#include "platform/pc/check/primary_channel.h"

#include "ata/ata_registers.h"
#include "platform/platform.h"

namespace check {
namespace {

constexpr uint32_t kBusyPolls = 400000000;

uint16_t Port(uint16_t offset) { return ata::CommandPort(0, offset); }

}  // namespace

// Returns the last status read, with BSY still set if the polls ran out, so callers can detect a
// timeout.
uint8_t WaitNotBusy() {
    uint8_t status = ata::kStatusBsy;
    for (uint32_t i = 0; i < kBusyPolls && (status & ata::kStatusBsy); ++i) {
        status = platform::InByte(ata::ControlPort(0));
    }
    return status;
}

void SendCommand(uint8_t opcode, uint32_t lba, uint8_t count) {
    // LBA bits 24 to 27 share the device register: 0x1234567 puts 1 here, then 0x67, 0x45 and 0x23
    // in the low, mid and high registers.
    const uint8_t device = static_cast<uint8_t>(ata::kDeviceLbaBase | ((lba >> 24) & 0x0F));
    platform::OutByte(Port(ata::kRegDevice), device);
    WaitNotBusy();
    platform::OutByte(Port(ata::kRegSectorCount), count);
    platform::OutByte(Port(ata::kRegLbaLow), static_cast<uint8_t>(lba));
    platform::OutByte(Port(ata::kRegLbaMid), static_cast<uint8_t>(lba >> 8));
    platform::OutByte(Port(ata::kRegLbaHigh), static_cast<uint8_t>(lba >> 16));
    platform::OutByte(Port(ata::kRegDevice), device);
    platform::OutByte(Port(ata::kRegStatusCommand), opcode);
    // These reads give the drive the 400 ns it may take to raise BSY.
    for (int i = 0; i < 4; ++i) platform::InByte(ata::ControlPort(0));
}

}  // namespace check
