#include "passthrough/passthrough_drive.h"

#include <algorithm>

#include "passthrough/ata_opcodes.h"

namespace passthrough {
namespace {

// A poll of a busy drive moves the clock by this much, so a caller's time
// limit costs a bounded number of polls in virtual time.
constexpr uint64_t kBusyPollNs = sim::kNsPerMs;

// After a time-out the drive stays busy for the limit again and this much
// more, so a caller that counts the same limit in 55 ms clock ticks runs
// out first; the next command finds the drive ready.
constexpr uint64_t kHangMarginNs = 500 * sim::kNsPerMs;

// The registers a drive shows after a reset (the ATA signature).
constexpr platform::ResultRegisters kResetSignature = {
    kErrorDiagnosticPassed, 0x01, 0x01, 0x00, 0x00, 0x00, kStatusReady};

// What a data-in buffer holds where no data arrived: what an undriven data
// bus reads, so a read that moved nothing never echoes the last write.
constexpr uint8_t kNoDataByte = 0xFF;

bool ReadsSectors(uint8_t command) {
    return command == kCmdReadSectors || command == kCmdReadSectorsNoRetry ||
           command == kCmdReadVerify || command == kCmdReadVerifyNoRetry;
}

// A sector the failed read itself covered: inside the range of the command
// as issued (a count of 0 stands for 256 sectors).
bool InCommandRange(const platform::TaskFile& command, uint32_t lba) {
    return lba - command.Lba28() < command.Count();
}

}  // namespace

PassthroughDrive::PassthroughDrive(sim::Clock& clock, SatDevice& device, std::string label,
                                   std::vector<std::string>* violations)
    : clock_(clock), device_(device), label_(std::move(label)), violations_(violations),
      shown_(kResetSignature) {
    data_.resize(kMaxTransferSectors * kSectorBytes);
}

void PassthroughDrive::Violation(const char* what) {
    if (violations_ != nullptr) violations_->push_back(label_ + ": " + what);
}

uint8_t PassthroughDrive::Status() {
    if (phase_ == Phase::Reset) return kStatusBsy;
    if (phase_ == Phase::Hung) {
        if (clock_.Now() < busyUntil_) {
            clock_.Advance(kBusyPollNs);
            return kStatusBsy;
        }
        Abort();
    }
    return shown_.status;
}

uint8_t PassthroughDrive::ReadAltStatus() { return Status(); }

// While BSY every command block register reads as the status.
uint8_t PassthroughDrive::ReadRegister(uint8_t offset) {
    const uint8_t status = Status();
    if (status & kStatusBsy) return status;
    if (offset != kRegStatus) return ShadowRegister(offset);
    interruptPending_ = false;
    return status;
}

uint8_t PassthroughDrive::ShadowRegister(uint8_t offset) const {
    switch (offset) {
        case kRegError: return shown_.error;
        case kRegSectorCount: return shown_.sectorCount;
        case kRegLbaLow: return shown_.lbaLow;
        case kRegLbaMid: return shown_.lbaMid;
        case kRegLbaHigh: return shown_.lbaHigh;
        case kRegDevice: return shown_.device;
    }
    return 0;
}

// A written register reads back as written until the next command ends.
void PassthroughDrive::WriteRegister(uint8_t offset, uint8_t value, bool) {
    switch (offset) {
        case kRegError: latched_.features = value; return;
        case kRegSectorCount: latched_.sectorCount = shown_.sectorCount = value; return;
        case kRegLbaLow: latched_.lbaLow = shown_.lbaLow = value; return;
        case kRegLbaMid: latched_.lbaMid = shown_.lbaMid = value; return;
        case kRegLbaHigh: latched_.lbaHigh = shown_.lbaHigh = value; return;
        case kRegDevice: latched_.device = shown_.device = value; return;
    }
}

// Busy as Status() tells it, without moving the clock.
bool PassthroughDrive::TakesCommand() const {
    if (phase_ == Phase::Reset) return false;
    return phase_ != Phase::Hung || clock_.Now() >= busyUntil_;
}

// A drive that is busy ignores a command.
void PassthroughDrive::WriteCommand(uint8_t opcode) {
    if (Status() & kStatusBsy) return;
    latched_.command = opcode;
    shape_ = ShapeOf(latched_);
    if (!shape_.permitted || !MayWrite()) {
        Abort();
        return;
    }
    if (shape_.protocol == AtaProtocol::PioDataOut) {
        phase_ = Phase::DataOut;
        byteIndex_ = 0;
        shown_.status = kStatusReady | kStatusDrq;
        return;
    }
    RunCommand();
}

void PassthroughDrive::RunCommand() {
    if (shape_.protocol == AtaProtocol::PioDataIn) {
        std::fill_n(data_.begin(), shape_.sectors * kSectorBytes, kNoDataByte);
    }
    const AtaReply reply = device_.Run(latched_, shape_, data_.data());
    clock_.Advance(reply.elapsedNs);
    Finish(reply);
}

// The drive raises INTRQ when a command ends or a data block is ready.
void PassthroughDrive::Finish(const AtaReply& reply) {
    interruptPending_ = reply.outcome != AtaOutcome::TimedOut;
    switch (reply.outcome) {
        case AtaOutcome::Completed:
            Complete(reply.registers);
            if (shape_.protocol == AtaProtocol::PioDataIn) {
                phase_ = Phase::DataIn;
                byteIndex_ = 0;
                shown_.status |= kStatusDrq;
            }
            return;
        case AtaOutcome::DeviceError:
            NoteFailingSector(reply);
            Complete(reply.registers);
            return;
        case AtaOutcome::TimedOut: Hang(shape_.timeoutMs); return;
        case AtaOutcome::TransportFailure: Abort(); return;
    }
}

// A sector becomes writable only where a failed read of it says so: a read
// in LBA mode that ended with uncorrectable data (UNC) and names, in the
// drive's own registers, a sector inside its own range.  An abort, a
// transport's guess or an address outside the command (a bridge's bug, a
// register left from an earlier command) makes nothing writable.
void PassthroughDrive::NoteFailingSector(const AtaReply& reply) {
    if (!reply.addressFromDrive || !ReadsSectors(latched_.command) ||
        !(latched_.device & kDeviceLba) || !(reply.registers.error & kErrorUnc)) {
        return;
    }
    const uint32_t failing = reply.registers.Lba28();
    if (InCommandRange(latched_, failing)) failingSectors_.insert(failing);
}

bool PassthroughDrive::MayWrite() const {
    if (latched_.command != kCmdWriteSectors && latched_.command != kCmdWriteSectorsNoRetry) {
        return true;
    }
    return latched_.sectorCount == 1 && (latched_.device & kDeviceLba) &&
           failingSectors_.count(latched_.Lba28()) != 0;
}

// The drive keeps its own device-select bit; a drive of today no longer
// reports seek complete, which the legacy protocol waits for.
void PassthroughDrive::Complete(const platform::ResultRegisters& registers) {
    phase_ = Phase::Idle;
    shown_ = registers;
    shown_.device = static_cast<uint8_t>((registers.device & ~kDeviceSlave) |
                                         (latched_.device & kDeviceSlave));
    shown_.status &= static_cast<uint8_t>(~(kStatusBsy | kStatusDrq));
    if (shown_.status & kStatusDrdy) shown_.status |= kStatusDsc;
}

void PassthroughDrive::Abort() {
    phase_ = Phase::Idle;
    interruptPending_ = true;
    shown_.status = kStatusReady | kStatusErr;
    shown_.error = kErrorAbrt;
}

void PassthroughDrive::Hang(uint32_t timeoutMs) {
    phase_ = Phase::Hung;
    busyUntil_ = clock_.Now() + static_cast<uint64_t>(timeoutMs) * sim::kNsPerMs + kHangMarginNs;
}

// Bytes in interface order: byte 0 is the low byte of the first word.
uint16_t PassthroughDrive::ReadData() {
    if (phase_ != Phase::DataIn) {
        Violation("data read without DRQ");
        return 0xFFFF;
    }
    const uint16_t word = static_cast<uint16_t>(data_[byteIndex_] | data_[byteIndex_ + 1] << 8);
    byteIndex_ += 2;
    if (byteIndex_ >= shape_.sectors * kSectorBytes) {
        phase_ = Phase::Idle;
        shown_.status &= static_cast<uint8_t>(~kStatusDrq);
    }
    return word;
}

void PassthroughDrive::WriteData(uint16_t value) {
    if (phase_ != Phase::DataOut) {
        Violation("data write without DRQ");
        return;
    }
    data_[byteIndex_] = static_cast<uint8_t>(value);
    data_[byteIndex_ + 1] = static_cast<uint8_t>(value >> 8);
    byteIndex_ += 2;
    if (byteIndex_ < shape_.sectors * kSectorBytes) return;
    shown_.status = kStatusBsy;
    RunCommand();
}

// SRST: the kernel's link to the drive cannot be reset from here, and an
// unanswered command has already been aborted by the kernel.  The drive
// shows what a reset leaves.
void PassthroughDrive::SetReset(bool asserted) {
    if (asserted) {
        phase_ = Phase::Reset;
        return;
    }
    if (phase_ != Phase::Reset) return;
    phase_ = Phase::Idle;
    shown_ = kResetSignature;
}

}  // namespace passthrough
