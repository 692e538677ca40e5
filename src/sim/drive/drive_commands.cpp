// The standard ATA commands of the simulated drives.
#include <algorithm>
#include <cstring>

#include "sim/drive/ata_registers.h"
#include "sim/drive/command_context.h"
#include "sim/drive/identify_data.h"
#include "sim/drive/smart_data.h"

namespace sim {
namespace {

using namespace ata;

// READ LONG / WRITE LONG check bytes: the four bytes of an FNV-1a hash of the
// sector.  A WRITE LONG whose check bytes differ leaves the sector unreadable.
std::array<uint8_t, kEccBytes> EccOf(const uint8_t* data) {
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < kSectorBytes; ++i) hash = (hash ^ data[i]) * 16777619u;
    return {static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8),
            static_cast<uint8_t>(hash >> 16), static_cast<uint8_t>(hash >> 24)};
}

// A command whose range leaves the drive fails at once; the first address
// outside goes to the LBA registers.
void FailBeyondCapacity(CommandContext& drive, uint8_t error) {
    const CommandRegisters& command = drive.Command();
    drive.SetAddressRegisters(command.addressValid ? drive.Capacity() : command.lba, command.sectorCount);
    drive.Fail(drive.Timing().Overhead(), error, kSenseLbaOutOfRange);
}

bool Inside(CommandContext& drive, uint32_t count) {
    const CommandRegisters& command = drive.Command();
    return command.addressValid && static_cast<uint64_t>(command.lba) + count <= drive.Capacity();
}

// The range check of the commands that move no data (READ VERIFY, SEEK):
// IDNF or ABRT as the drive answers, or none at all.
bool InRange(CommandContext& drive, uint32_t count) {
    if (Inside(drive, count)) return true;
    const BeyondCapacity check = drive.Behaviour().beyondCapacity;
    if (check == BeyondCapacity::Unchecked && drive.Command().addressValid) return true;
    FailBeyondCapacity(drive, check == BeyondCapacity::Abort ? kErrorAbrt : kErrorIdnf);
    return false;
}

// The range check of the commands that move sectors.  A drive that works
// sector by sector starts one that begins inside and lets the first sector
// outside fail (OutsideBlock); no drive moves a sector it does not have.
bool DataInRange(CommandContext& drive, uint32_t count) {
    if (Inside(drive, count)) return true;
    const CommandRegisters& command = drive.Command();
    const DriveBehaviour& behaviour = drive.Behaviour();
    if (behaviour.overTheEnd == OverTheEnd::Partial) {
        if (command.addressValid && command.lba < drive.Capacity()) return true;
        FailBeyondCapacity(drive, kErrorAbrt);
        return false;
    }
    FailBeyondCapacity(drive, behaviour.beyondCapacity == BeyondCapacity::Idnf ? kErrorIdnf : kErrorAbrt);
    return false;
}

// The sectors of the command that lie inside the drive.
uint32_t CountInside(CommandContext& drive, uint32_t count) {
    const uint32_t lba = drive.Command().lba;
    if (lba >= drive.Capacity()) return 0;
    return std::min(count, drive.Capacity() - lba);
}

// Inside a block handler: block `block` lies beyond the last sector.
bool OutsideBlock(CommandContext& drive, uint32_t block) {
    const CommandRegisters& command = drive.Command();
    const uint32_t lba = command.lba + block;
    if (lba < drive.Capacity()) return false;
    drive.SetAddressRegisters(lba, static_cast<uint8_t>(command.count - block));
    drive.SetFailure(kErrorAbrt, kSenseLbaOutOfRange);
    return true;
}

// --- IDENTIFY DEVICE

bool FillIdentify(CommandContext& drive, uint32_t) {
    uint8_t data[kSectorBytes];
    BuildIdentifyData(drive.Config(), drive.Settings(), data);
    drive.PutBlockBytes(data, kSectorBytes);
    return true;
}

void Identify(CommandContext& drive) {
    drive.BeginDataIn(drive.Timing().Overhead(), 1, 0, FillIdentify);
}

// --- READ VERIFY SECTORS, READ SECTORS, WRITE SECTORS

void ReadVerify(CommandContext& drive) {
    const CommandRegisters& command = drive.Command();
    if (!InRange(drive, command.count)) return;
    if (!drive.Behaviour().readVerifyReadsMedia) {
        // Nothing is read and the registers stay as the host wrote them.
        drive.Complete(drive.Timing().Overhead());
        return;
    }
    uint32_t bad = 0;
    if (drive.Media().FirstUnreadable(command.lba, command.count, &bad)) {
        const uint64_t busy = drive.Timing().MediaCommand(command.lba, bad - command.lba + 1) +
                              kUnreadableRetryNs;
        drive.SetAddressRegisters(bad, static_cast<uint8_t>(command.lba + command.count - bad));
        drive.Fail(busy, kErrorUnc, kSenseUnrecoveredRead);
        return;
    }
    const uint64_t busy = drive.Timing().MediaCommand(command.lba, command.count);
    drive.SetAddressRegisters(command.lba + command.count - 1, 0);
    drive.Complete(busy);
}

bool FillSector(CommandContext& drive, uint32_t block) {
    if (OutsideBlock(drive, block)) return false;
    const CommandRegisters& command = drive.Command();
    const uint32_t lba = command.lba + block;
    const uint32_t shown = drive.Behaviour().addressPastBlock ? lba + 1 : lba;
    drive.SetAddressRegisters(shown, static_cast<uint8_t>(command.count - block - 1));
    if (!drive.Media().Readable(lba)) {
        drive.SetAddressRegisters(lba, static_cast<uint8_t>(command.count - block));
        drive.SetFailure(kErrorUnc, kSenseUnrecoveredRead);
        return false;
    }
    uint8_t data[kSectorBytes];
    drive.Media().Read(lba, data);
    drive.PutBlockBytes(data, kSectorBytes);
    return true;
}

// The first block waits for positioning and its own sector; an unreadable
// sector costs the drive's retries before the error shows.
uint64_t FirstBlockNs(CommandContext& drive, uint32_t count) {
    const CommandRegisters& command = drive.Command();
    if (count == 0) return drive.Timing().Overhead();
    uint64_t busy = drive.Timing().Access(command.lba, count) + drive.Timing().Sector(command.lba);
    uint32_t bad = 0;
    if (drive.Media().FirstUnreadable(command.lba, count, &bad)) busy += kUnreadableRetryNs;
    return busy;
}

void ReadSectors(CommandContext& drive) {
    const CommandRegisters& command = drive.Command();
    if (!DataInRange(drive, command.count)) return;
    drive.BeginDataIn(FirstBlockNs(drive, CountInside(drive, command.count)), command.count,
                      drive.Timing().Sector(command.lba), FillSector);
}

bool TakeSector(CommandContext& drive, uint32_t block) {
    if (OutsideBlock(drive, block)) return false;
    const CommandRegisters& command = drive.Command();
    const uint32_t lba = command.lba + block;
    uint8_t data[kSectorBytes];
    drive.GetBlockBytes(data, kSectorBytes);
    if (!drive.Media().Write(lba, data)) {
        drive.SetAddressRegisters(lba, static_cast<uint8_t>(command.count - block));
        drive.SetFailure(kErrorAbrt, kSenseAbortedCommand);
        return false;
    }
    drive.SetAddressRegisters(lba, static_cast<uint8_t>(command.count - block - 1));
    return true;
}

void WriteSectors(CommandContext& drive) {
    const CommandRegisters& command = drive.Command();
    if (!DataInRange(drive, command.count)) return;
    const uint64_t first = drive.Timing().Access(command.lba, CountInside(drive, command.count)) +
                           drive.Timing().Sector(command.lba);
    drive.BeginDataOut(first, command.count, drive.Timing().Sector(command.lba), TakeSector);
}

// --- READ LONG / WRITE LONG: one sector with its four check bytes, each in
// the low byte of one more word.  READ LONG returns the sector as stored,
// readable or not.

bool FillLong(CommandContext& drive, uint32_t) {
    const uint32_t lba = drive.Command().lba;
    uint8_t data[kSectorBytes];
    drive.Media().Read(lba, data);
    drive.PutBlockBytes(data, kSectorBytes);
    // An unreadable sector's check bytes do not match its data.
    std::array<uint8_t, kEccBytes> ecc = EccOf(data);
    if (!drive.Media().Readable(lba)) {
        const auto* stored = drive.Media().StoredCheckBytes(lba);
        ecc = stored != nullptr ? *stored : std::array<uint8_t, kEccBytes>{
                                                static_cast<uint8_t>(~ecc[0]), ecc[1], ecc[2], ecc[3]};
    }
    for (uint32_t i = 0; i < kEccBytes; ++i) drive.Words()[kSectorWords + i] = ecc[i];
    drive.SetAddressRegisters(lba, 0);
    return true;
}

void ReadLong(CommandContext& drive) {
    if (!DataInRange(drive, 1)) return;
    drive.BeginDataIn(drive.Timing().MediaCommand(drive.Command().lba, 1), 1, 0, FillLong,
                      kSectorWords + kEccBytes);
}

bool TakeLong(CommandContext& drive, uint32_t) {
    const uint32_t lba = drive.Command().lba;
    uint8_t data[kSectorBytes];
    drive.GetBlockBytes(data, kSectorBytes);
    std::array<uint8_t, kEccBytes> ecc;
    for (uint32_t i = 0; i < kEccBytes; ++i) {
        ecc[i] = static_cast<uint8_t>(drive.Words()[kSectorWords + i]);
    }
    if (!drive.Media().Write(lba, data)) {
        drive.SetAddressRegisters(lba, 1);
        drive.SetFailure(kErrorAbrt, kSenseAbortedCommand);
        return false;
    }
    if (ecc != EccOf(data)) drive.Media().MarkUnreadable(lba, ecc);
    drive.SetAddressRegisters(lba, 0);
    return true;
}

void WriteLong(CommandContext& drive) {
    if (!DataInRange(drive, 1)) return;
    drive.BeginDataOut(drive.Timing().MediaCommand(drive.Command().lba, 1), 1, 0, TakeLong,
                       kSectorWords + kEccBytes);
}

// --- SEEK

void Seek(CommandContext& drive) {
    const CommandRegisters& command = drive.Command();
    if (!InRange(drive, 1)) return;
    drive.Complete(drive.Timing().Seek(std::min(command.lba, drive.Capacity() - 1)));
}

// --- EXECUTE DEVICE DIAGNOSTIC: every ATA device answers it; this one
// passes its diagnostics and shows its signature.

void ExecuteDiagnostic(CommandContext& drive) {
    drive.SetSignature();
    drive.Complete(drive.Timing().Overhead());
}

// --- READ BUFFER / WRITE BUFFER: the drive's 512-byte sector buffer.

bool FillFromBuffer(CommandContext& drive, uint32_t) {
    std::array<uint8_t, kSectorBytes> data = drive.Buffer();
    drive.PutBlockBytes(data.data(), kSectorBytes);
    return true;
}

void ReadBuffer(CommandContext& drive) {
    drive.BeginDataIn(drive.Timing().Overhead(), 1, 0, FillFromBuffer);
}

bool TakeIntoBuffer(CommandContext& drive, uint32_t) {
    drive.GetBlockBytes(drive.Buffer().data(), kSectorBytes);
    return true;
}

void WriteBuffer(CommandContext& drive) {
    drive.BeginDataOut(drive.Timing().Overhead(), 1, 0, TakeIntoBuffer);
}

// --- SET FEATURES

void SetFeatures(CommandContext& drive) {
    IdentifySettings& settings = drive.Settings();
    switch (drive.Command().features) {
        case kFeatureEnableWriteCache: settings.writeCacheEnabled = true; break;
        case kFeatureDisableWriteCache: settings.writeCacheEnabled = false; break;
        case kFeatureEnableLookAhead: settings.lookAheadEnabled = true; break;
        case kFeatureDisableLookAhead: settings.lookAheadEnabled = false; break;
        case kFeatureSetTransferMode: break;
        default: drive.Abort(); return;
    }
    drive.Complete(drive.Timing().Overhead());
}

// --- SMART

bool FillSmartData(CommandContext& drive, uint32_t) {
    uint8_t data[kSectorBytes];
    BuildSmartData(drive.Config().smart, data);
    drive.PutBlockBytes(data, kSectorBytes);
    return true;
}

bool FillSmartThresholds(CommandContext& drive, uint32_t) {
    uint8_t data[kSectorBytes];
    BuildSmartThresholds(drive.Config().smart, data);
    drive.PutBlockBytes(data, kSectorBytes);
    return true;
}

void Smart(CommandContext& drive) {
    const CommandRegisters& command = drive.Command();
    const bool signature =
        command.lbaMid == kSmartSignatureMid && command.lbaHigh == kSmartSignatureHigh;
    if (!drive.Config().smart.supported || !signature) {
        drive.Abort();
        return;
    }
    IdentifySettings& settings = drive.Settings();
    const uint64_t overhead = drive.Timing().Overhead();
    switch (command.features) {
        case kSmartEnable:
            settings.smartEnabled = true;
            drive.Complete(overhead);
            return;
        case kSmartDisable:
            settings.smartEnabled = false;
            drive.Complete(overhead);
            return;
        default:
            break;
    }
    if (!settings.smartEnabled) {
        drive.Abort();
        return;
    }
    switch (command.features) {
        case kSmartReturnStatus:
            if (drive.Config().smart.thresholdExceeded) {
                drive.SetLbaMidHigh(kSmartExceededMid, kSmartExceededHigh);
            }
            drive.Complete(overhead);
            return;
        case kSmartReadData:
            drive.BeginDataIn(overhead, 1, 0, FillSmartData);
            return;
        case kSmartReadThresholds:
            drive.BeginDataIn(overhead, 1, 0, FillSmartThresholds);
            return;
        default:
            drive.Abort();
            return;
    }
}

void FlushCache(CommandContext& drive) { drive.Complete(drive.Timing().Overhead()); }

}  // namespace

void RegisterStandardCommands(CommandTable& table) {
    const CommandEntry entries[] = {
        {kCmdReadSectors, ReadSectors, kCmdMedia},
        {kCmdReadSectorsNoRetry, ReadSectors, kCmdMedia},
        {kCmdReadLong, ReadLong, kCmdMedia | kCmdOneSector},
        {kCmdReadLongNoRetry, ReadLong, kCmdMedia | kCmdOneSector},
        {kCmdWriteSectors, WriteSectors, kCmdMedia},
        {kCmdWriteSectorsNoRetry, WriteSectors, kCmdMedia},
        {kCmdWriteLong, WriteLong, kCmdMedia | kCmdOneSector},
        {kCmdWriteLongNoRetry, WriteLong, kCmdMedia | kCmdOneSector},
        {kCmdReadVerify, ReadVerify, kCmdMedia},
        {kCmdReadVerifyNoRetry, ReadVerify, kCmdMedia},
        {kCmdSeek, Seek, kCmdMedia | kCmdOneSector},
        {kCmdSmart, Smart, 0},
        {kCmdExecuteDiagnostic, ExecuteDiagnostic, 0},
        {kCmdReadBuffer, ReadBuffer, kCmdBuffer},
        {kCmdFlushCache, FlushCache, 0},
        {kCmdWriteBuffer, WriteBuffer, kCmdBuffer},
        {kCmdIdentify, Identify, 0},
        {kCmdSetFeatures, SetFeatures, 0},
    };
    for (const CommandEntry& entry : entries) table.Register(entry);
}

}  // namespace sim
