// The vendor commands of the simulated ZORVALE drives, registered into the
// drive's command table next to the standard ones:
//   C1h  guard: the five guard bytes in features, sector count and LBA
//        low/mid/high enable the other vendor commands until the next reset
//   FBh  the sense sector of the last error (no guard needed)
//   C2h  pages: the error lists (0Fh or 31h by family, and 32h; 8 sectors)
//        and, on drives that keep the extended record, the log area A0h
//        (2 sectors)
//   64h  write the log area A0h (2 sectors; extended-record families)
//   FDh / FCh  write / read the compact log sector at the location the
//        sense sector reports (1 sector; compact-record families)
// A drive without vendor firmware (family 0) aborts all of them; refusals
// leave the sense of the last error as it was.
#include <algorithm>
#include <cstring>

#include "sim/drive/ata_registers.h"
#include "sim/drive/command_context.h"

namespace sim {
namespace {

using namespace ata;

constexpr uint8_t kPageLogArea = 0xA0;
constexpr uint8_t kPageList32 = 0x32;
constexpr uint32_t kListSectors = 8;
constexpr uint32_t kLogAreaSectors = 2;
constexpr size_t kListCountByte = 2;
constexpr size_t kFirstEntry = 256;
constexpr size_t kMaxListCount = 255;
constexpr uint8_t kSenseResponseCode = 0x70;  // current error, fixed format
constexpr uint8_t kSenseLengthByte = 7;
constexpr uint8_t kSenseAdditionalLength = 0x0A;
constexpr uint8_t kLocationBias = 3;  // the sense reports the LBA mid byte minus 3
constexpr uint64_t kLogWriteNs = 5 * kNsPerMs;

const FamilyPersonality& Personality(CommandContext& drive) { return drive.Vendor().personality; }

bool HasFirmware(CommandContext& drive) { return Personality(drive).code != 0; }

// A page of `sectors` sectors built whole; block k is its k-th sector.
bool FillFromPage(CommandContext& drive, const uint8_t* page, uint32_t block) {
    drive.PutBlockBytes(page + block * kSectorBytes, kSectorBytes);
    return true;
}

// --- C1h

void Guard(CommandContext& drive) {
    VendorState& vendor = drive.Vendor();
    const CommandRegisters& c = drive.Command();
    const std::array<uint8_t, 5> sent = {c.features, c.sectorCount, c.lbaLow, c.lbaMid, c.lbaHigh};
    vendor.unlocked = HasFirmware(drive) && sent == vendor.guard;
    if (!vendor.unlocked) {
        drive.Refuse();
        return;
    }
    drive.Complete(drive.Timing().Overhead());
}

// --- FBh

bool FillSense(CommandContext& drive, uint32_t) {
    const FamilyPersonality& p = Personality(drive);
    const Sense& sense = drive.LastSense();
    uint8_t data[kSectorBytes] = {};
    data[0] = kSenseResponseCode;
    data[kSenseLengthByte] = kSenseAdditionalLength;
    data[p.senseKeyByte] = sense.key;
    data[p.senseAscByte] = sense.asc;
    data[p.senseAscByte + 1] = sense.ascq;
    const uint8_t reportedMid = static_cast<uint8_t>(p.locationMid - kLocationBias);
    if (p.locationReport == LocationReport::Bytes18And19) {
        data[18] = p.locationHigh;
        data[19] = reportedMid;
    } else if (p.locationReport == LocationReport::Bytes19And20) {
        data[19] = p.locationHigh;
        data[20] = reportedMid;
    }
    drive.PutBlockBytes(data, kSectorBytes);
    drive.SenseRead();
    return true;
}

void ReadSense(CommandContext& drive) {
    if (!HasFirmware(drive)) {
        drive.Refuse();
        return;
    }
    drive.BeginDataIn(drive.Timing().Overhead(), 1, 0, FillSense);
}

// --- C2h

void BuildErrorList(CommandContext& drive, uint8_t page, uint8_t* data) {
    const FamilyPersonality& p = Personality(drive);
    const VendorErrorLists& lists = drive.Config().errorLists;
    const std::vector<Sense>& entries = page == kPageList32 ? lists.list32 : lists.list31;
    std::memset(data, 0, kListSectors * kSectorBytes);
    data[0] = page;
    // The count tells how many entries the drive holds; the page carries
    // those that fit in it.
    data[kListCountByte] = static_cast<uint8_t>(std::min(entries.size(), kMaxListCount));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t offset = kFirstEntry + i * p.entryStride;
        if (offset + p.entryStride > kListSectors * kSectorBytes) break;
        data[offset] = static_cast<uint8_t>(i);
        data[offset + p.entryKeyByte] = entries[i].key;
        data[offset + p.entryAscByte] = entries[i].asc;
        data[offset + p.entryAscqByte] = entries[i].ascq;
    }
}

bool FillErrorList(CommandContext& drive, uint32_t block) {
    uint8_t page[kListSectors * kSectorBytes];
    BuildErrorList(drive, drive.Command().features, page);
    return FillFromPage(drive, page, block);
}

bool FillLogArea(CommandContext& drive, uint32_t block) {
    std::array<uint8_t, VendorLogArea::kExtendedBytes> area = drive.Vendor().log.Extended();
    return FillFromPage(drive, area.data(), block);
}

void ReadPages(CommandContext& drive) {
    const FamilyPersonality& p = Personality(drive);
    const uint8_t page = drive.Command().features;
    const uint64_t overhead = drive.Timing().Overhead();
    if (page == p.errorListPage || page == kPageList32) {
        drive.BeginDataIn(overhead, kListSectors, 0, FillErrorList);
        return;
    }
    if (page == kPageLogArea && p.logForm == LogForm::Extended) {
        drive.BeginDataIn(overhead, kLogAreaSectors, 0, FillLogArea);
        return;
    }
    drive.Refuse();
}

// --- 64h

bool TakeLogArea(CommandContext& drive, uint32_t block) {
    VendorLogArea& log = drive.Vendor().log;
    drive.GetBlockBytes(log.Extended().data() + block * kSectorBytes, kSectorBytes);
    if (block + 1 == kLogAreaSectors && !log.Save()) {
        drive.SetFailure(kErrorAbrt, kSenseAbortedCommand);
        return false;
    }
    return true;
}

void WriteLogArea(CommandContext& drive) {
    const bool accepted = Personality(drive).logForm == LogForm::Extended &&
                          drive.Command().features == kPageLogArea;
    if (!accepted) {
        drive.Refuse();
        return;
    }
    const uint64_t busy = drive.Timing().Overhead() + kLogWriteNs;
    drive.BeginDataOut(busy, kLogAreaSectors, busy, TakeLogArea);
}

// --- FDh / FCh

// The compact sector lives at one place; another address is not found.
bool AtCompactLocation(CommandContext& drive) {
    const FamilyPersonality& p = Personality(drive);
    const CommandRegisters& c = drive.Command();
    if (p.logForm != LogForm::Compact) {
        drive.Refuse();
        return false;
    }
    if (c.lbaMid != p.locationMid || c.lbaHigh != p.locationHigh) {
        drive.Fail(drive.Timing().Overhead(), kErrorIdnf, kSenseLbaOutOfRange);
        return false;
    }
    return true;
}

bool TakeCompact(CommandContext& drive, uint32_t) {
    VendorLogArea& log = drive.Vendor().log;
    drive.GetBlockBytes(log.Compact().data(), kSectorBytes);
    if (!log.Save()) {
        drive.SetFailure(kErrorAbrt, kSenseAbortedCommand);
        return false;
    }
    return true;
}

void WriteCompact(CommandContext& drive) {
    if (!AtCompactLocation(drive)) return;
    drive.BeginDataOut(drive.Timing().Overhead() + kLogWriteNs, 1, 0, TakeCompact);
}

bool FillCompact(CommandContext& drive, uint32_t) {
    std::array<uint8_t, VendorLogArea::kCompactBytes> sector = drive.Vendor().log.Compact();
    drive.PutBlockBytes(sector.data(), kSectorBytes);
    return true;
}

void ReadCompact(CommandContext& drive) {
    if (!AtCompactLocation(drive)) return;
    drive.BeginDataIn(drive.Timing().Overhead(), 1, 0, FillCompact);
}

}  // namespace

void RegisterVendorCommands(CommandTable& table) {
    const CommandEntry entries[] = {
        {kCmdVendorLogWrite, WriteLogArea, kCmdVendor | kCmdNeedsVendorGuard},
        {kCmdVendorGuard, Guard, kCmdVendor},
        {kCmdVendorReadPages, ReadPages, kCmdVendor | kCmdNeedsVendorGuard},
        {kCmdVendorSense, ReadSense, kCmdVendor},
        {kCmdVendorCompactRead, ReadCompact, kCmdVendor | kCmdNeedsVendorGuard},
        {kCmdVendorCompactWrite, WriteCompact, kCmdVendor | kCmdNeedsVendorGuard},
    };
    for (const CommandEntry& entry : entries) table.Register(entry);
}

void VendorState::Configure(const DriveConfig& config) {
    const uint16_t family = config.family != 0 ? config.family : FamilyOfModel(config.model);
    personality = PersonalityOf(family, config.model);
    if (config.guard.size() == guard.size()) std::copy(config.guard.begin(), config.guard.end(), guard.begin());
    if (config.compactLocation.size() == 2) {
        personality.locationHigh = config.compactLocation[0];
        personality.locationMid = config.compactLocation[1];
    }
    unlocked = false;
    log.Open(config.logArea);
}

}  // namespace sim
