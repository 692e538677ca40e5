// Command issue: the readiness waits, the task-file writes and the non-data
// completion.
#include <cstring>

#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "platform/platform.h"

using namespace ata;

namespace {

// 18.2 ticks a second, as a fraction: integer arithmetic keeps the
// comparison exact (a difference equal to the limit has not passed it) and
// costs no floating point in every pass of a wait.
constexpr uint32_t kTicksPerTenSeconds = 182;
constexpr uint32_t kResetPulseMs = 1;
// A device may take up to 2 ms after SRST is released before its status
// means anything.
constexpr uint32_t kAfterResetMs = 2;
// Each alternate-status read takes at least 100 ns on the ISA-timed ports, so
// four of them cover the 400 ns a device may take to show BSY or DRQ after a
// select or a command.
constexpr int kStatusValidReads = 4;

// Every port of a channel: a command looks its channel's up once instead of
// working each port out again at each of its accesses.
struct ChannelPorts {
    uint16_t command[8];  // by register offset
    uint16_t control;
};

constexpr ChannelPorts PortsFor(uint8_t channel) {
    ChannelPorts ports{};
    for (uint16_t offset = kRegData; offset <= kRegStatusCommand; ++offset) {
        ports.command[offset] = CommandPort(channel, offset);
    }
    ports.control = ControlPort(channel);
    return ports;
}

constexpr ChannelPorts kChannelPorts[2] = {PortsFor(0), PortsFor(1)};

const ChannelPorts& PortsOf(uint8_t channel) { return kChannelPorts[channel != 0]; }

}  // namespace

// The tick counter restarts at 0 at midnight; a reading below the start
// means the day rolled over, so the ticks up to midnight are added.  Inline
// and without branches but the one on its answer: every pass of every wait
// asks it, and on an emulated PC each branch and call costs the emulator
// more than the arithmetic.
[[gnu::always_inline]] inline bool CAta::TimeLimitPassed(uint32_t startTick) const {
    const uint32_t now = platform::BiosTickCount();
    const uint32_t midnight =
        platform::kTicksPerDay & (0u - static_cast<uint32_t>(now < startTick));
    const uint32_t elapsed = now - startTick + midnight;
    return (timeoutSeconds != 0) & (elapsed * 10 > uint32_t{timeoutSeconds} * kTicksPerTenSeconds);
}

bool CAta::WaitNotBusy(uint8_t channel) {
    const uint16_t port = PortsOf(channel).control;
    uint32_t start = platform::BiosTickCount();
    for (;;) {
        if (TimeLimitPassed(start)) {
            return false;
        }
        altStatus = platform::InByte(port);
        if ((altStatus & kStatusBsy) == 0) {
            return true;
        }
    }
}

// Reads the status register itself (not the alternate status), and still
// fails when the limit passed in the iteration that saw the device ready.
bool CAta::WaitReady(uint8_t channel) {
    const uint16_t port = PortsOf(channel).command[kRegStatusCommand];
    uint32_t start = platform::BiosTickCount();
    bool timedOut = false;
    for (;;) {
        timedOut = TimeLimitPassed(start);
        status = platform::InByte(port);
        if ((status & kReadyMask) == kReadyValue || timedOut) {
            break;
        }
    }
    return !timedOut;
}

// After a select or a command write the status may still be the old one for
// 400 ns; reading the alternate status four times waits that long without
// acknowledging anything.
void CAta::WaitStatusValid(uint8_t channel) {
    const uint16_t port = PortsOf(channel).control;
    uint8_t read = 0;
#pragma GCC unroll 4
    for (int i = 0; i < kStatusValidReads; ++i) {
        read = platform::InByte(port);
    }
    altStatus = read;
}

// Flattened: the waits, the completion and the result-register reads are
// taken into it, so a command of a scan makes no calls but its port
// accesses and tick readings.
[[gnu::flatten]] bool CAta::IssueCommand(uint8_t channel, Protocol protocol) {
    errorKind = KindNone;
    std::memset(errorText, 0, sizeof errorText);
    // Refused before the drive sees anything, so no data phase is left
    // pending at the drive.
    if (protocol != NonData && !DataPhaseFits(channel, protocol)) {
        return false;
    }
    if (!WaitNotBusy(channel)) {
        return Fail(channel, KindBsyClearTimeout);
    }
    const uint16_t* port = PortsOf(channel).command;
    platform::OutByte(port[kRegDevice], TaskFile.device);
    WaitStatusValid(channel);
    if (!WaitReady(channel)) {
        return Fail(channel, KindDeviceNotReady);
    }
    platform::OutByte(port[kRegErrorFeatures], TaskFile.features);
    platform::OutByte(port[kRegSectorCount], TaskFile.sectorCount);
    platform::OutByte(port[kRegLbaLow], TaskFile.lbaLow);
    platform::OutByte(port[kRegLbaMid], TaskFile.lbaMid);
    platform::OutByte(port[kRegLbaHigh], TaskFile.lbaHigh);
    platform::OutByte(port[kRegDevice], TaskFile.device);
    platform::OutByte(port[kRegStatusCommand], TaskFile.command);
    WaitStatusValid(channel);
    // Set for a long transfer and cleared for any other command, so a long
    // transfer that failed before its first block cannot make the next
    // command's phase take four extra words.
    longTransfer = TaskFile.command == kCmdReadLong || TaskFile.command == kCmdWriteLong;
    switch (protocol) {
    case DataIn:
        return PioDataIn(channel);
    case DataOut:
        return PioDataOut(channel);
    default:
        return CompleteNonData(channel);
    }
}

bool CAta::CompleteNonData(uint8_t channel) {
    if (!WaitNotBusy(channel)) {
        return Fail(channel, KindBsyClearTimeout);
    }
    status = platform::InByte(PortsOf(channel).command[kRegStatusCommand]);
    if (status & kStatusErr) {
        return Fail(channel, KindDeviceError);
    }
    ReadResultRegisters(channel);
    return true;
}

// Status first: reading it acknowledges the device's pending interrupt.
uint8_t CAta::ReadResultRegisters(uint8_t channel) {
    const ChannelPorts& ports = PortsOf(channel);
    const uint16_t* port = ports.command;
    status = platform::InByte(port[kRegStatusCommand]);
    resultDevice = platform::InByte(port[kRegDevice]);
    resultLbaHigh = platform::InByte(port[kRegLbaHigh]);
    resultLbaMid = platform::InByte(port[kRegLbaMid]);
    resultLbaLow = platform::InByte(port[kRegLbaLow]);
    resultSectorCount = platform::InByte(port[kRegSectorCount]);
    errorRegister = platform::InByte(port[kRegErrorFeatures]);
    altStatus = platform::InByte(ports.control);
    return altStatus;
}

// SRST resets both devices of the channel; the caller waits for readiness,
// which starts 2 ms after the release.  The error kind of the last command
// is kept, only its text is cleared.
void CAta::SoftReset(uint8_t channel) {
    std::memset(errorText, 0, sizeof errorText);
    deviceControl = kControlSrst;
    platform::OutByte(ControlPort(channel), deviceControl);
    platform::Machine().DelayMs(kResetPulseMs);
    deviceControl = kControlNone;
    platform::OutByte(ControlPort(channel), deviceControl);
    platform::Machine().DelayMs(kAfterResetMs);
}
