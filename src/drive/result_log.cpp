// Writing the result record onto the drive: the extended form through the
// log area (64h, read back with C2h) and the compact form at the location
// the drive reports in its sense data (FDh, read back with FCh).
#include <cstring>

#include "drive/drive_registers.h"
#include "drive/drv_info.h"
#include "drive/log_record.h"
// CDrvInfo only ever exists as a base of the one application object; its
// CIdent part holds the family and model of the drive being logged.  The
// application header is included here only, so drv_info.h stays free of it.
#include "app/talq.h"

namespace {

// The compact record's location is derived from these sense bytes.
constexpr int kSenseLocation18 = 18;
constexpr int kSenseLocation19 = 19;
constexpr int kSenseLocation20 = 20;
constexpr uint8_t kLocationMidAdd = 3;
// Fixed locations of the letter variants.
constexpr uint8_t kLetterVariantMidW = 0xD8;
constexpr uint8_t kLetterVariantMid = 0xE0;
constexpr uint8_t kLetterVariantAMidW = 0xB2;
// The suffix letter that marks the W variant is the model's 17th character.
constexpr int kVariantLetterIndex = 16;
constexpr char kVariantLetter = 'W';

struct CompactRegisters {
    uint8_t sectorCount;
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
};

uint8_t PlusThree(uint8_t value) { return static_cast<uint8_t>(value + kLocationMidAdd); }

// The addition is 8-bit: a mid byte past FFh wraps and carries nothing into high.
CompactRegisters CompactRegistersOf(FamilyCode family, bool letterW, const uint8_t* sense,
                                    int position) {
    CompactRegisters r{};
    const bool variantAW = family == family::kLetterVariantA && letterW;
    if (family == family::kLetterVariantB) {
        r.lbaHigh = 0x00;
        r.lbaMid = letterW ? kLetterVariantMidW : kLetterVariantMid;
    } else if (variantAW) {
        r.lbaHigh = 0x00;
        r.lbaMid = kLetterVariantAMidW;
    } else if (InFamilies(family, family::kLocationFromSense19)) {
        r.lbaHigh = sense[kSenseLocation19];
        r.lbaMid = PlusThree(sense[kSenseLocation20]);
    } else {
        r.lbaHigh = sense[kSenseLocation18];
        r.lbaMid = PlusThree(sense[kSenseLocation19]);
    }
    r.sectorCount = InFamilies(family, family::kCompactCountOne) ? 0x01 : 0x00;
    const uint8_t bit = drive::DeviceBit(position);
    if (variantAW || InFamilies(family, family::kCompactDeviceChs)) {
        r.device = ata::kDeviceChs | bit;
    } else if (InFamilies(family, family::kCompactDeviceOld)) {
        r.device = drive::kDeviceCompactOld | bit;
    } else {
        r.device = ata::kDeviceLba | bit;
    }
    return r;
}

}  // namespace

bool CDrvInfo::SaveResultLog(int position) {
    const FamilyCode family = static_cast<CTalq&>(*this).familyCode;
    return InFamilies(family, family::kExtendedRecord) ? SaveResultLogExtended(position)
                                                       : SaveResultLogCompact(position);
}

bool CDrvInfo::WriteLogSectors(int position, uint8_t area) {
    LoadTaskFile(area, drive::kLogAreaWriteSectorCount, 0x00, 0x00, 0x00,
                 drive::DeviceSelect(position), drive::kCmdWriteLogArea);
    explicitCountMode = true;
    explicitCount = drive::kLogAreaSectors;
    const bool ok = IssueCommand(drive::ChannelOf(position), DataOut);
    explicitCountMode = false;
    return ok;
}

bool CDrvInfo::ReadLogSectors(int position, uint8_t area) {
    LoadTaskFile(area, 0x00, 0x00, 0x00, 0x00, drive::DeviceSelect(position),
                 drive::kCmdReadVendorPages);
    explicitCountMode = true;
    explicitCount = drive::kLogAreaSectors;
    const bool ok = IssueCommand(drive::ChannelOf(position), DataIn);
    explicitCountMode = false;
    return ok;
}

bool CDrvInfo::SaveResultLogExtended(int position) {
    PrepareResultLog(position);
    ExtendedLogRecord record;
    std::memset(&record, logrecord::kFillByte, sizeof(record));
    std::memcpy(record.tag, "QL", sizeof(record.tag));
    std::memcpy(record.signature, "TALQ    ", sizeof(record.signature));
    record.formatMajor = logrecord::kFormatMajor;
    record.formatMinor = logrecord::kFormatMinor;
    BuildRecordBody(position, &record.body);
    std::memset(record.second, logrecord::kSecondSectorByte, sizeof(record.second));
    if (!buffersAllocated || writeBufferSize < sizeof(record)) return false;
    std::memcpy(writeBuffer, &record, sizeof(record));

    if (!UnlockVendorCommands(position)) return false;
    if (!WriteLogSectors(position, drive::kPageLogArea)) return false;
    if (!ReadLogSectors(position, drive::kPageLogArea)) return false;
    return std::memcmp(readBuffer, writeBuffer, sizeof(record)) == 0;
}

bool CDrvInfo::SaveResultLogCompact(int position) {
    if (!ReadSenseData(position)) return false;
    const CTalq& app = static_cast<const CTalq&>(*this);
    const bool letterW = app.model[kVariantLetterIndex] == kVariantLetter;
    const CompactRegisters location =
        CompactRegistersOf(app.familyCode, letterW, readBuffer, position);

    PrepareResultLog(position);
    CompactLogRecord record;
    std::memset(&record, logrecord::kFillByte, sizeof(record));
    std::memcpy(record.signature, "TALQ", sizeof(record.signature));
    record.formatMajor = logrecord::kFormatMajor;
    record.formatMinor = logrecord::kFormatMinor;
    BuildRecordBody(position, &record.body);
    if (writeBufferSize < sizeof(record)) return false;
    std::memcpy(writeBuffer, &record, sizeof(record));

    if (!UnlockVendorCommands(position)) return false;
    explicitCountMode = true;
    explicitCount = drive::kCompactLogSectors;
    LoadTaskFile(0x00, location.sectorCount, 0x00, location.lbaMid, location.lbaHigh,
                 location.device, drive::kCmdWriteCompactLog);
    bool ok = IssueCommand(drive::ChannelOf(position), DataOut);
    if (ok) {
        TaskFile.command = drive::kCmdReadCompactLog;
        ok = IssueCommand(drive::ChannelOf(position), DataIn);
    }
    explicitCountMode = false;
    return ok;
}
