// Classification of a failed media command and the capture of bad blocks.
#include <cstring>

#include "drive/app_link.h"
#include "drive/drv_info.h"
#include "drive/ident.h"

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

// Whether the failing sector the drive reported lies in the range of the
// command as issued (a 28-bit LBA command; a command without an address has
// no range).  A drive, bridge or firmware that names any other sector is not
// believed: that sector was never read by the command.
bool InCommandRange(const uint8_t* commandEntry, const uint8_t* resultEntry) {
    if (!(commandEntry[kCmdLogDevice] & ata::kDeviceLba)) return false;
    const uint8_t countRegister = commandEntry[kCmdLogSectorCount];
    const uint32_t count = countRegister != 0 ? countRegister : ata::kCountZeroSectors;
    return LoggedLba(resultEntry) - LoggedLba(commandEntry) < count;
}

// A failure whose sector is not believed is logged with the command's own
// first sector, marked so that it is never rewritten.
void TakeCommandAddress(uint8_t* commandEntry, uint8_t* resultEntry) {
    constexpr int kAddressBytes[] = {kCmdLogLbaLow, kCmdLogLbaMid, kCmdLogLbaHigh, kCmdLogDevice};
    for (int at : kAddressBytes) resultEntry[at] = commandEntry[at];
    commandEntry[kCmdLogUnrestorable] = 1;
}

}  // namespace

// Byte 0 is the step that ran the command; byte 8 (restored) starts at 0.
void CDrvInfo::CaptureRegisters(int position, CaptureLog log, uint8_t* entry) {
    entry[kCmdLogStep] = applink::Record(*this, position).currentStep;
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
    DriveRecord& record = applink::Record(*this, position);
    const uint8_t failedKind = errorKind;
    uint8_t commandEntry[kCaptureBytes];
    uint8_t resultEntry[kCaptureBytes];
    CaptureRegisters(position, CommandLog, commandEntry);
    CaptureRegisters(position, ResultLog, resultEntry);

    if (!ReadSenseData(position)) {
        applink::SetErrorClass(*this, kErrorClassSenseFailed);
        return false;
    }
    const SenseOffsets at = SenseOffsetsOf(applink::Identity(*this).familyCode);
    const uint8_t senseKey = readBuffer[at.senseKey];
    const uint8_t asc = readBuffer[at.additionalSenseCode];

    if (asc == kAscNotReady || senseKey == kSenseKeyHardwareError) {
        applink::SetErrorClass(*this, kErrorClassHardware);
        return false;
    }
    if (failedKind == KindBsyClearTimeout || failedKind == KindDeviceNotReady) {
        applink::SetErrorClass(*this, kErrorClassTimeout);
        return false;
    }
    // An unreadable-sector sense may be left from an earlier command: after
    // a verdict no command failed, and a drive that aborts a command keeps
    // its last sense.  Only a command that itself reports uncorrectable data
    // (UNC) found a bad block; logging any other would record a sector that
    // was never found unreadable.
    const bool failedOnData = (resultEntry[kRegLogError] & ata::kErrorUnc) != 0;
    if (senseKey != kSenseKeyMediumError || asc != kAscUnrecoveredRead || cause == VerdictOnly ||
        !failedOnData) {
        applink::SetErrorClass(*this, kErrorClassOther);
        return false;
    }
    // A log filled by earlier tests of the drive in this run takes nothing more.
    if (record.logCount >= kLogCapacity) {
        applink::SetErrorClass(*this, kErrorClassLogFull);
        return false;
    }
    if (!InCommandRange(commandEntry, resultEntry)) TakeCommandAddress(commandEntry, resultEntry);
    std::memcpy(record.cmdLog[record.logCount], commandEntry, kCaptureBytes);
    std::memcpy(record.regLog[record.logCount], resultEntry, kCaptureBytes);
    ++record.badBlockCount;
    ++record.logCount;
    if (record.logCount < kLogCapacity) return true;
    applink::SetErrorClass(*this, kErrorClassLogFull);
    return false;
}
