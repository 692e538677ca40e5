#include "passthrough/sat_device.h"

#include "passthrough/ata_opcodes.h"

namespace passthrough {
namespace {

// A request that ran at least this share of its limit was cut by the limit.
constexpr uint64_t kTimeoutSharePercent = 90;
constexpr uint64_t kNsPerMs = 1000000;

// The kernel's own completion verdicts besides "sense data follows".
constexpr uint16_t kDriverSense = 0x08;
constexpr uint16_t kDriverStatusMask = 0x0F;

bool RefusedOpcode(const ScsiResult& result, const SenseInfo& sense) {
    return result.systemError == 0 && result.scsiStatus == kScsiStatusCheckCondition &&
           sense.key == kSenseKeyIllegalRequest && sense.asc == kAscInvalidOpcode;
}

bool TransportTrouble(const ScsiResult& result) {
    if (result.systemError != 0 || result.hostStatus != 0) return true;
    if ((result.driverStatus & kDriverStatusMask & ~kDriverSense) != 0) return true;
    return result.scsiStatus != kScsiStatusGood && result.scsiStatus != kScsiStatusCheckCondition;
}

// Registers of a data command that ended well without returning them: the
// drive is ready and the address registers read what was written.
platform::ResultRegisters EchoRegisters(const platform::TaskFile& taskFile) {
    return {0, taskFile.sectorCount, taskFile.lbaLow, taskFile.lbaMid,
            taskFile.lbaHigh, taskFile.device, kStatusReady};
}

uint8_t ErrorOfSenseKey(const SenseInfo& sense) {
    if (sense.key == kSenseKeyMediumError) return kErrorUnc;
    return kErrorAbrt;
}

void ClassifyCheckCondition(const platform::TaskFile& taskFile, AtaReply* reply) {
    const SenseInfo& sense = reply->sense;
    if (sense.hasRegisters) {
        reply->registersFromDrive = true;
        reply->addressFromDrive = true;
        reply->registers = sense.registers;
        const bool failed = (sense.registers.status & (kStatusErr | kStatusDf)) != 0;
        const bool benign = sense.key == kSenseKeyNoSense || sense.key == kSenseKeyRecoveredError;
        if (failed) {
            reply->outcome = AtaOutcome::DeviceError;
        } else {
            reply->outcome = benign ? AtaOutcome::Completed : AtaOutcome::TransportFailure;
        }
        return;
    }
    if (sense.key == kSenseKeyNoSense || sense.key == kSenseKeyRecoveredError) {
        reply->outcome = AtaOutcome::Completed;
        reply->registers = EchoRegisters(taskFile);
        return;
    }
    if (sense.key == kSenseKeyAbortedCommand) {
        reply->outcome = AtaOutcome::TransportFailure;
        return;
    }
    reply->outcome = AtaOutcome::DeviceError;
    reply->addressFromDrive = sense.hasInformation;
    reply->registers = RegistersFromSense(sense, taskFile);
}

// Data that did not all arrive is not data: the command fails as a drive
// aborts one, with no address of the drive's, so nothing it read is used
// and no sector becomes writable.
void FailShortTransfer(const platform::TaskFile& taskFile, AtaReply* reply) {
    reply->outcome = AtaOutcome::DeviceError;
    reply->registersFromDrive = false;
    reply->addressFromDrive = false;
    reply->registers = EchoRegisters(taskFile);
    reply->registers.status = kStatusReady | kStatusErr;
    reply->registers.error = kErrorAbrt;
}

}  // namespace

bool LooksTimedOut(uint64_t elapsedNs, uint32_t timeoutMs) {
    return elapsedNs * 100 >= static_cast<uint64_t>(timeoutMs) * kNsPerMs * kTimeoutSharePercent;
}

platform::ResultRegisters RegistersFromSense(const SenseInfo& sense,
                                             const platform::TaskFile& taskFile) {
    platform::ResultRegisters registers = EchoRegisters(taskFile);
    registers.status = kStatusReady | kStatusErr;
    registers.error = ErrorOfSenseKey(sense);
    if (sense.hasInformation) registers.SetLba28(sense.information);
    return registers;
}

ScsiResult SatDevice::Send(const platform::TaskFile& taskFile, const CommandShape& shape,
                           uint8_t* data) {
    PassThroughShape wire;
    wire.protocol = shape.protocol;
    wire.sectors = shape.sectors;
    wire.lengthInSectorCount = shape.sectors != 0 && taskFile.sectorCount == shape.sectors;
    // Registers are asked for on non-data commands only: some AHCI
    // translations fail a PIO data-in with CK_COND although the data came.
    // A failed command returns its registers either way.
    wire.checkCondition = shape.protocol == AtaProtocol::NonData;
    ScsiRequest request;
    request.cdbLength = twelveByte_ ? BuildAtaPassThrough12(taskFile, wire, request.cdb)
                                    : BuildAtaPassThrough16(taskFile, wire, request.cdb);
    request.direction = shape.protocol == AtaProtocol::PioDataIn    ? DataDirection::FromDevice
                        : shape.protocol == AtaProtocol::PioDataOut ? DataDirection::ToDevice
                                                                    : DataDirection::None;
    request.data = shape.sectors != 0 ? data : nullptr;
    request.dataLength = shape.sectors * kSectorBytes;
    request.timeoutMs = shape.timeoutMs;
    return transport_.Execute(request);
}

AtaReply SatDevice::Run(const platform::TaskFile& taskFile, const CommandShape& shape,
                        uint8_t* data) {
    if (senseFormatPending_) {
        senseFormatPending_ = false;
        EnableDescriptorSense();
    }
    ScsiResult result = Send(taskFile, shape, data);
    AtaReply reply;
    reply.sense = ParseSense(result.sense, result.senseLength);
    if (!twelveByte_ && RefusedOpcode(result, reply.sense)) {
        // A bridge that knows only the 12-byte form: use it from now on.
        twelveByte_ = true;
        const uint64_t firstNs = result.elapsedNs;
        result = Send(taskFile, shape, data);
        result.elapsedNs += firstNs;
        reply.sense = ParseSense(result.sense, result.senseLength);
    }
    if (RefusedOpcode(result, reply.sense)) {
        refusesAtaCommands_ = !tookAtaCommand_;
    } else {
        tookAtaCommand_ = true;
        refusesAtaCommands_ = false;
    }
    reply.elapsedNs = result.elapsedNs;
    const bool clean = !TransportTrouble(result);
    if (clean && result.scsiStatus == kScsiStatusGood) {
        reply.outcome = AtaOutcome::Completed;
        reply.registers = EchoRegisters(taskFile);
    } else if (clean && result.scsiStatus == kScsiStatusCheckCondition && reply.sense.present) {
        ClassifyCheckCondition(taskFile, &reply);
    }
    if (reply.outcome == AtaOutcome::Completed && shape.protocol == AtaProtocol::PioDataIn &&
        result.residual != 0) {
        FailShortTransfer(taskFile, &reply);
    }
    if (reply.outcome == AtaOutcome::TransportFailure && LooksTimedOut(result.elapsedNs, shape.timeoutMs)) {
        reply.outcome = AtaOutcome::TimedOut;
    }
    return reply;
}

}  // namespace passthrough
