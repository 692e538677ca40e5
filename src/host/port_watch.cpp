/*
 * Rebuilds what a program does to its drives from the bytes passing through the machine's ATA
 * ports. Written() keeps a shadow of each channel's count, address and device registers, and a
 * write to the command register makes Command() book the command under the position they select.
 * Read() passes status bytes to Status(), which settles a pending record write. The position and
 * address are taken from the shadow when the command arrives, so the other registers must have
 * been followed up to then.
 */
#include "host/port_watch.h"

#include "sim/drive/ata_registers.h"

namespace host {
namespace {

namespace ata = sim::ata;

bool IsMediaCommand(uint8_t opcode) {
    switch (opcode) {
        case ata::kCmdReadSectors:
        case ata::kCmdReadSectorsNoRetry:
        case ata::kCmdReadLong:
        case ata::kCmdReadLongNoRetry:
        case ata::kCmdWriteSectors:
        case ata::kCmdWriteSectorsNoRetry:
        case ata::kCmdWriteLong:
        case ata::kCmdWriteLongNoRetry:
        case ata::kCmdReadVerify:
        case ata::kCmdReadVerifyNoRetry:
        case ata::kCmdSeek: return true;
        default: return false;
    }
}

// What the tests send, as opposed to discovery (IDENTIFY DEVICE) and the
// record writer's vendor commands.
bool IsTestCommand(uint8_t opcode) {
    return IsMediaCommand(opcode) || opcode == ata::kCmdSmart || opcode == ata::kCmdReadBuffer ||
           opcode == ata::kCmdWriteBuffer;
}

bool IsRecordWrite(uint8_t opcode) {
    return opcode == ata::kCmdVendorLogWrite || opcode == ata::kCmdVendorCompactWrite;
}

// A seek has an address but moves no data, so it sets the last LBA and adds no bytes.
bool IsSectorTransfer(uint8_t opcode) { return IsMediaCommand(opcode) && opcode != ata::kCmdSeek; }

// The count register has 8 bits and a zero in it asks for 256 sectors.
constexpr uint32_t kSectorsForCountZero = 256;

}  // namespace

void PortWatch::Written(uint16_t port, uint8_t value) {
    uint8_t offset = 0;
    bool control = false;
    const int channel = ata::ChannelOfPort(port, &offset, &control);
    if (channel < 0 || control) return;
    ChannelRegisters& registers = channels_[channel];
    switch (offset) {
        case ata::kRegSectorCount: registers.sectorCount = value; break;
        case ata::kRegLbaLow:
        case ata::kRegLbaMid:
        case ata::kRegLbaHigh: registers.lba[offset - ata::kRegLbaLow] = value; break;
        case ata::kRegDevice: registers.device = value; break;
        case ata::kRegCommand: Command(channel, value); break;
        default: break;
    }
}

void PortWatch::Read(uint16_t port, uint8_t value) {
    uint8_t offset = 0;
    bool control = false;
    const int channel = ata::ChannelOfPort(port, &offset, &control);
    // A control-block read counts as well, since the alternate status register shows the same
    // bits.
    if (channel >= 0 && (control || offset == ata::kRegStatus)) Status(channel, value);
}

int PortWatch::SelectedPosition(int channel) const {
    // Two positions to a channel, master first: the slave on channel 1 is 1 * 2 + 1 = 3.
    return channel * 2 + ((channels_[channel].device & ata::kDeviceSlave) != 0 ? 1 : 0);
}

void PortWatch::Command(int channel, uint8_t opcode) {
    const ChannelRegisters& registers = channels_[channel];
    const int position = SelectedPosition(channel);
    DriveActivity& drive = drives_[position];
    ++commands_;
    lastPosition_ = position;
    lastCommand_ = opcode;
    if (IsTestCommand(opcode)) drive.lastTestCommand = commands_;
    if (IsMediaCommand(opcode)) {
        // The head bits of the device register go on top, from LBA bit 24 up: head 1 with high,
        // mid and low bytes 02h, 03h, 04h gives 01020304h.
        lastLba_ = static_cast<uint32_t>(registers.device & ata::kDeviceHeadMask) << 24 |
                   static_cast<uint32_t>(registers.lba[2]) << 16 |
                   static_cast<uint32_t>(registers.lba[1]) << 8 | registers.lba[0];
    }
    if (IsSectorTransfer(opcode)) {
        const uint32_t sectors = registers.sectorCount == 0 ? kSectorsForCountZero : registers.sectorCount;
        mediaBytes_ += static_cast<uint64_t>(sectors) * ata::kSectorBytes;
    }
    if (IsRecordWrite(opcode)) {
        if (drive.firstRecordWrite == 0) drive.firstRecordWrite = commands_;
        drive.lastRecordWrite = commands_;
        drive.recordWritePending = true;
        // Stays false until a finishing status shows no error, so a write that never ends is not
        // taken as good.
        drive.lastRecordWriteOk = false;
    }
}

// The first status without BSY and DRQ after a record write is its end.
void PortWatch::Status(int channel, uint8_t status) {
    DriveActivity& drive = drives_[SelectedPosition(channel)];
    if (!drive.recordWritePending || (status & (ata::kStatusBsy | ata::kStatusDrq)) != 0) return;
    drive.recordWritePending = false;
    drive.lastRecordWriteOk = (status & (ata::kStatusErr | ata::kStatusDf)) == 0;
}

uint8_t WatchedMachine::InByte(uint16_t port) {
    const uint8_t value = sim::Machine::InByte(port);
    watch_.Read(port, value);
    return value;
}

void WatchedMachine::OutByte(uint16_t port, uint8_t value) {
    // Noted before the machine acts, so the command is booked even if carrying it out throws.
    watch_.Written(port, value);
    sim::Machine::OutByte(port, value);
}

}  // namespace host
