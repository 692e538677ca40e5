/*
 * Passes port accesses on to the wrapped backend, tracing byte and word accesses on the way. A
 * write to the command register is the turning point: CommandWritten then sets whether later reads
 * are answered from the made-up sense sector and whether an error belongs to a sector read. That
 * state holds until the next command write. The task file has to be written before the command,
 * because its address and count are decoded from block_ at that moment.
 */
#include "pc_kernel/check/media_watch.h"

#include "ata/ata_registers.h"

namespace check {
namespace {

constexpr uint16_t kBase = ata::kPrimaryCommandBlock;
constexpr uint16_t kData = kBase + ata::kRegData;
constexpr uint16_t kError = kBase + ata::kRegErrorFeatures;
constexpr uint16_t kStatusCommand = kBase + ata::kRegStatusCommand;
constexpr uint16_t kAlternateStatus = ata::kPrimaryControlBlock;

constexpr uint8_t kCmdReadSectors = 0x20;
constexpr uint8_t kCmdReadVerify = 0x40;
constexpr uint8_t kCmdReadVerifyNoRetry = 0x41;
constexpr uint8_t kCmdVendorSense = 0xFB;

constexpr uint8_t kStatusReady = ata::kStatusDrdy | ata::kStatusDsc;
constexpr uint8_t kStatusDataReady = kStatusReady | ata::kStatusDrq;
constexpr uint32_t kSenseWords = ata::kSectorBytes / 2;

// Byte pairs of the sense sector: sense key 03h at bytes 2 and 4,
// additional sense code 11h at bytes 5, 12 and 13.
uint8_t SenseByte(uint32_t index) {
    switch (index) {
    case 2:
    case 4:
        return 0x03;
    case 5:
    case 12:
    case 13:
        return 0x11;
    default:
        return 0x00;
    }
}

constexpr uint32_t kFnvPrime = 16777619u;

}  // namespace

// FNV-1a over the access's bytes.
void VerifyTrace::Accessed(bool write, uint16_t port, uint32_t value) {
    // Each access raises exactly one of the four kinds below, so together they add up to
    // portAccesses.
    ++portAccesses;
    if (write) {
        ++writes;
    } else if (port == kAlternateStatus) {
        ++alternateStatusReads;
    } else if (port == kStatusCommand) {
        ++statusReads;
    } else {
        ++otherReads;
    }
    // Five bytes an access, low halves first: reading 50h from port 1F7h adds 0, F7h, 01h, 50h, 0.
    // The product wraps at 32 bits, as FNV-1a expects.
    const uint32_t bytes[] = {write ? 1u : 0u, port & 0xFFu, uint32_t{port} >> 8, value & 0xFFu,
                              value >> 8u & 0xFFu};
    for (const uint32_t byte : bytes) sequence = (sequence ^ byte) * kFnvPrime;
}

uint8_t MediaWatch::InByte(uint16_t port) {
    const uint8_t value = AnsweredByte(port);
    // Traces the value the caller gets, after any replacement by AnsweredByte.
    trace.Accessed(false, port, value);
    return value;
}

uint8_t MediaWatch::AnsweredByte(uint16_t port) {
    if (answeringSense_) {
        if (port == kStatusCommand || port == kAlternateStatus) {
            // DRQ stays up until the last word is taken, so a polling loop sees the transfer end
            // as it would with a drive.
            return senseWordsLeft_ != 0 ? kStatusDataReady : kStatusReady;
        }
        if (port == kError) return 0;
    }
    const uint8_t value = ForwardingBackend::InByte(port);
    // Only a plain ABRT after a sector read is changed; an aborted command of another kind still
    // shows ABRT.
    if (port == kError && mediaRead_ && value == ata::kErrorAbrt) return ata::kErrorUnc;
    return value;
}

void MediaWatch::OutByte(uint16_t port, uint8_t value) {
    trace.Accessed(true, port, value);
    // Kept here because reading these ports back does not return what was written: 1F1h, for one,
    // reads as the error register. The store must come before CommandWritten, which decodes it.
    if (port >= kBase && port <= kStatusCommand) block_[port - kBase] = value;
    if (port == kStatusCommand) {
        CommandWritten(value);
        // The sense command itself is not sent on; the drive has seen only the register writes
        // before it.
        if (answeringSense_) return;
    }
    ForwardingBackend::OutByte(port, value);
}

void MediaWatch::CommandWritten(uint8_t command) {
    // Any other command ends a sense answer that was not read to its end.
    answeringSense_ = command == kCmdVendorSense;
    senseWordsLeft_ = answeringSense_ ? kSenseWords : 0;
    mediaRead_ = command == kCmdReadSectors || command == kCmdReadVerify ||
                 command == kCmdReadVerifyNoRetry;
    if (command == kCmdReadSectors) ++trace.reads;
    if (command != kCmdReadVerify && command != kCmdReadVerifyNoRetry) return;
    const platform::TaskFile written = platform::TaskFile::FromBlock(block_);
    const uint32_t lba = written.Lba28();
    const uint32_t count = written.Count();
    if (trace.commands == 0) {
        trace.first = lba;
    } else if (lba != trace.last + 1) {
        ++trace.gaps;
    }
    ++trace.commands;
    trace.last = lba + count - 1;
}

uint16_t MediaWatch::NextSenseWord() {
    if (senseWordsLeft_ == 0) return 0;
    // Words already taken, times two, give the byte offset. The low byte comes first: the third
    // word joins bytes 4 and 5 into 1103h.
    const uint32_t index = 2 * (kSenseWords - senseWordsLeft_);
    --senseWordsLeft_;
    return static_cast<uint16_t>(SenseByte(index) | SenseByte(index + 1) << 8);
}

uint16_t MediaWatch::InWord(uint16_t port) {
    const uint16_t value =
        answeringSense_ && port == kData ? NextSenseWord() : ForwardingBackend::InWord(port);
    trace.Accessed(false, port, value);
    return value;
}

bool MediaWatch::KeyCheck(platform::KeyStroke* next) {
    ++trace.keyChecks;
    return ForwardingBackend::KeyCheck(next);
}

uint32_t MediaWatch::TickCount() {
    ++trace.tickReadings;
    return ForwardingBackend::TickCount();
}

void MediaWatch::InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    if (!answeringSense_ || port != kData) {
        ForwardingBackend::InDwords(port, dest, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Taken in a statement of its own, since each call moves on a word and two calls in one
        // expression could run in either order.
        const uint32_t low = NextSenseWord();
        dest[i] = low | static_cast<uint32_t>(NextSenseWord()) << 16;
    }
}

}  // namespace check
