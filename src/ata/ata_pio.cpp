// The PIO data phases of IssueCommand: one DRQ block after another between
// the data port and the transfer buffers.
#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "platform/platform.h"

using namespace ata;

namespace {

// Offset of the ECC bytes of a long transfer: right behind the first sector,
// starting again at 0 past the end of the buffer.  The caller checks that
// the buffer is not empty.
uint32_t EccOffset(uint32_t index, uint32_t bufferSize) {
    return (kSectorBytes + index) % bufferSize;
}

}  // namespace

// SMART sends a sub-command code in the sector count register (DCh for READ
// DATA) and IDENTIFY returns one sector whatever it holds.
uint16_t CAta::DataPhaseLength(Protocol protocol) const {
    if (explicitCountMode) {
        return explicitCount;
    }
    if (TaskFile.command == kCmdSmart ||
        (TaskFile.command == kCmdIdentify && protocol == DataIn)) {
        return 1;
    }
    return TaskFile.sectorCount == 0 ? kCountZeroSectors : TaskFile.sectorCount;
}

// A data phase longer than its buffer (or with no buffer at all) fails as a
// data overrun before a byte moves, whatever the registers ask for.
bool CAta::DataPhaseFits(uint8_t channel, Protocol protocol) {
    if (protocol != DataIn && protocol != DataOut) {
        return true;
    }
    uint32_t size = protocol == DataIn ? readBufferSize : writeBufferSize;
    uint32_t needed = static_cast<uint32_t>(DataPhaseLength(protocol)) * kSectorBytes;
    if (!buffersAllocated || needed > size) {
        return Fail(channel, KindDataOverrun);
    }
    return true;
}

void CAta::ReadDataBlock(uint16_t sectors, uint16_t dataPort, uint8_t* destination) {
    // Offsets are multiples of 512 in a buffer from the DOS allocator, so the
    // destination is doubleword aligned.
    platform::InDwords(dataPort, reinterpret_cast<uint32_t*>(destination),
                       static_cast<uint32_t>(sectors) * kDwordsPerSector);
}

void CAta::WriteDataBlock(uint16_t sectors, uint16_t dataPort, const uint8_t* source) {
    platform::OutDwords(dataPort, reinterpret_cast<const uint32_t*>(source),
                        static_cast<uint32_t>(sectors) * kDwordsPerSector);
}

// Each ECC byte travels in the low half of its own 16-bit data word.
void CAta::MoveEccBytesIn(uint16_t dataPort) {
    for (uint32_t i = 0; i < eccByteCount; ++i) {
        uint16_t word = platform::InWord(dataPort);
        if (readBufferSize != 0) {
            readBuffer[EccOffset(i, readBufferSize)] = static_cast<uint8_t>(word);
        }
    }
    longTransfer = false;
}

void CAta::MoveEccBytesOut(uint16_t dataPort) {
    for (uint32_t i = 0; i < eccByteCount; ++i) {
        uint8_t byte = writeBufferSize != 0 ? writeBuffer[EccOffset(i, writeBufferSize)] : 0;
        platform::OutWord(dataPort, byte);
    }
    longTransfer = false;
}

bool CAta::RecoveredErrorSeen(uint8_t channel) {
    errorRegister = platform::InByte(CommandPort(channel, kRegErrorFeatures));
    return (errorRegister & kErrorCorr) != 0;
}

// A pass without DRQ moves nothing but still counts as a block, so a drive
// that stops offering data early ends the phase.  The count never drops
// below zero, whatever multipleCount holds.
void CAta::CountBlockDone() {
    remainingSectors = remainingSectors > multipleCount
                           ? static_cast<uint16_t>(remainingSectors - multipleCount)
                           : 0;
}

void CAta::StartDataPhase(Protocol protocol) {
    remainingSectors = DataPhaseLength(protocol);
    // A failed phase may have left a block size of 0, which would never
    // finish the count.
    if (multipleCount == 0) {
        multipleCount = 1;
    }
}

// The last block of a phase may be shorter than the block size.
void CAta::FitBlockToRemaining() {
    if (remainingSectors < multipleCount) {
        multipleCount = static_cast<uint8_t>(remainingSectors);
    }
}

// The status after a block: ERR ends the phase, and so does a corrected
// error when the caller asked to see those.
bool CAta::BlockEndedCleanly(uint8_t channel, uint16_t statusPort) {
    status = platform::InByte(statusPort);
    if (status & kStatusErr) {
        return Fail(channel, KindDeviceError);
    }
    if (checkRecoveredError && RecoveredErrorSeen(channel)) {
        return Fail(channel, KindRecoveredError);
    }
    return true;
}

// DRQ still set after the counted blocks means the drive had more to move.
bool CAta::FinishDataPhase(uint8_t channel) {
    if (altStatus & kStatusDrq) {
        return Fail(channel, KindDataOverrun);
    }
    multipleCount = 1;
    ReadResultRegisters(channel);
    return true;
}

bool CAta::PioDataIn(uint8_t channel) {
    if (!DataPhaseFits(channel, DataIn)) {
        return false;
    }
    StartDataPhase(DataIn);
    const uint16_t dataPort = CommandPort(channel, kRegData);
    const uint16_t statusPort = CommandPort(channel, kRegStatusCommand);
    uint32_t offset = 0;
    if (!WaitNotBusy(channel)) {
        return Fail(channel, KindBsyClearTimeout);
    }
    do {
        status = platform::InByte(statusPort);
        if (status & kStatusDrq) {
            FitBlockToRemaining();
            ReadDataBlock(multipleCount, dataPort, readBuffer + offset);
            offset += multipleCount * kSectorBytes;
            if (longTransfer) {
                MoveEccBytesIn(dataPort);
            }
        }
        if (!BlockEndedCleanly(channel, statusPort)) {
            return false;
        }
        CountBlockDone();
        if (!WaitNotBusy(channel)) {
            return Fail(channel, KindBsyClearTimeout);
        }
    } while (remainingSectors > 0);
    return FinishDataPhase(channel);
}

bool CAta::PioDataOut(uint8_t channel) {
    if (!DataPhaseFits(channel, DataOut)) {
        return false;
    }
    StartDataPhase(DataOut);
    const uint16_t dataPort = CommandPort(channel, kRegData);
    const uint16_t statusPort = CommandPort(channel, kRegStatusCommand);
    uint32_t offset = 0;
    do {
        if (!WaitNotBusy(channel)) {
            return Fail(channel, KindBsyClearTimeout);
        }
        status = platform::InByte(statusPort);
        if (status & kStatusErr) {
            return Fail(channel, KindDeviceError);
        }
        status = platform::InByte(statusPort);
        if (status & kStatusDrq) {
            FitBlockToRemaining();
            WriteDataBlock(multipleCount, dataPort, writeBuffer + offset);
            offset += multipleCount * kSectorBytes;
            if (longTransfer) {
                MoveEccBytesOut(dataPort);
            }
        }
        if (!BlockEndedCleanly(channel, statusPort)) {
            return false;
        }
        if (!WaitNotBusy(channel)) {
            return Fail(channel, KindBsyClearTimeout);
        }
        altStatus = platform::InByte(ControlPort(channel));
        if (altStatus & kStatusErr) {
            return Fail(channel, KindDeviceError);
        }
        CountBlockDone();
    } while (remainingSectors > 0);
    return FinishDataPhase(channel);
}
