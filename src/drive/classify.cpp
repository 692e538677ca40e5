// Classification of a failed media command and the capture of bad blocks.
#include <cstring>

#include "drive/drv_info.h"
// CDrvInfo only ever exists as a base of the one application object, whose
// drive records and errorClass the classification fills, and whose CIdent
// part knows the family of the drive; the application header is included
// here only, so drv_info.h stays free of it.
#include "app/talq.h"

namespace {

// Sense values the classification acts on.
constexpr uint8_t kSenseKeyMediumError = 0x03;
constexpr uint8_t kSenseKeyHardwareError = 0x04;
constexpr uint8_t kAscUnrecoveredRead = 0x11;
constexpr uint8_t kAscNotReady = 0x04;

struct SenseOffsets {
    int senseKey;
    int additionalSenseCode;
};

SenseOffsets SenseOffsetsOf(FamilyCode family) {
    if (InFamilies(family, family::kSenseAt2And12)) return {2, 12};
    if (InFamilies(family, family::kSenseAt4And5)) return {4, 5};
    return {2, 13};
}

}  // namespace

// Byte 0 is the step that ran the command; byte 8 (restored) starts at 0.
void CDrvInfo::CaptureRegisters(int position, CaptureLog log, uint8_t* entry) {
    const CTalq& app = static_cast<const CTalq&>(*this);
    entry[kCmdLogStep] = app.records[position].currentStep;
    if (log == CommandLog) {
        entry[kCmdLogFeatures] = TaskFile.features;
        entry[kCmdLogSectorCount] = TaskFile.sectorCount;
        entry[kCmdLogLbaLow] = TaskFile.lbaLow;
        entry[kCmdLogLbaMid] = TaskFile.lbaMid;
        entry[kCmdLogLbaHigh] = TaskFile.lbaHigh;
        entry[kCmdLogDevice] = TaskFile.device;
        entry[kCmdLogCommand] = TaskFile.command;
    } else {
        entry[kRegLogError] = errorRegister;
        entry[kRegLogSectorCount] = resultSectorCount;
        entry[kRegLogLbaLow] = resultLbaLow;
        entry[kRegLogLbaMid] = resultLbaMid;
        entry[kRegLogLbaHigh] = resultLbaHigh;
        entry[kRegLogDevice] = resultDevice;
        entry[kRegLogStatus] = status;
    }
    entry[kRegLogRestored] = 0;
}

// Called right after a media command failed, or after a verdict.  The
// entries are captured before the sense read, which overwrites the result
// registers.
bool CDrvInfo::ClassifyDeviceError(int position, FailureCause cause) {
    CTalq& app = static_cast<CTalq&>(*this);
    DriveRecord& record = app.records[position];
    const uint8_t failedKind = errorKind;
    uint8_t commandEntry[kCaptureBytes];
    uint8_t resultEntry[kCaptureBytes];
    CaptureRegisters(position, CommandLog, commandEntry);
    CaptureRegisters(position, ResultLog, resultEntry);

    if (!ReadSenseData(position)) {
        app.errorClass = kClassSenseFailed;
        return false;
    }
    const SenseOffsets at = SenseOffsetsOf(app.familyCode);
    const uint8_t senseKey = readBuffer[at.senseKey];
    const uint8_t asc = readBuffer[at.additionalSenseCode];

    if (asc == kAscNotReady || senseKey == kSenseKeyHardwareError) {
        app.errorClass = kClassHardware;
        return false;
    }
    if (failedKind == KindBsyClearTimeout || failedKind == KindDeviceNotReady) {
        app.errorClass = kClassTimeout;
        return false;
    }
    // After a verdict no command failed: an unreadable-sector sense is left
    // from an earlier command, and logging it would record the SMART or
    // buffer command as a bad sector to be rewritten.
    if (senseKey != kSenseKeyMediumError || asc != kAscUnrecoveredRead ||
        cause == VerdictOnly) {
        app.errorClass = kClassOther;
        return false;
    }
    // A log filled by earlier tests of the drive in this run takes nothing more.
    if (record.logCount >= kLogCapacity) {
        app.errorClass = kClassLogFull;
        return false;
    }
    std::memcpy(record.cmdLog[record.logCount], commandEntry, kCaptureBytes);
    std::memcpy(record.regLog[record.logCount], resultEntry, kCaptureBytes);
    ++record.badBlockCount;
    ++record.logCount;
    if (record.logCount < kLogCapacity) return true;
    app.errorClass = kClassLogFull;
    return false;
}
