// Writing the result record onto the drive: the extended form through the
// log area (64h, read back with C2h) and the compact form at the location
// the drive reports in its sense data (FDh, read back with FCh).
#include <cstring>

#include "drive/app_link.h"
#include "drive/drv_info.h"
#include "drive/ident.h"
#include "drive/log_record.h"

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
    const uint8_t bit = DeviceBit(position);
    if (variantAW || InFamilies(family, family::kCompactDeviceChs)) {
        r.device = ata::kDeviceChsBase | bit;
    } else if (InFamilies(family, family::kCompactDeviceOld)) {
        r.device = ata::kDeviceCompactOld | bit;
    } else {
        r.device = ata::kDeviceLbaBase | bit;
    }
    return r;
}

}  // namespace

bool CDrvInfo::SaveResultLog(int position) {
    const FamilyCode family = applink::Identity(*this).familyCode;
    return InFamilies(family, family::kExtendedRecord) ? SaveResultLogExtended(position)
                                                       : SaveResultLogCompact(position);
}

bool CDrvInfo::WriteLogSectors(int position, uint8_t area) {
    LoadTaskFile(area, ata::kLogAreaWriteSectorCount, 0x00, 0x00, 0x00,
                 DeviceNoAddress(position), ata::kCmdWriteLogArea);
    explicitCountMode = true;
    explicitCount = ata::kLogAreaSectors;
    const bool ok = IssueCommand(ChannelOf(position), DataOut);
    explicitCountMode = false;
    return ok;
}

bool CDrvInfo::ReadLogSectors(int position, uint8_t area) {
    LoadTaskFile(area, 0x00, 0x00, 0x00, 0x00, DeviceNoAddress(position),
                 ata::kCmdReadVendorPages);
    explicitCountMode = true;
    explicitCount = ata::kLogAreaSectors;
    const bool ok = IssueCommand(ChannelOf(position), DataIn);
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
    if (!WriteLogSectors(position, ata::kPageLogArea)) return false;
    if (!ReadLogSectors(position, ata::kPageLogArea)) return false;
    return std::memcmp(readBuffer, writeBuffer, sizeof(record)) == 0;
}

bool CDrvInfo::SaveResultLogCompact(int position) {
    if (!ReadSenseData(position)) return false;
    const CIdent& identity = applink::Identity(*this);
    const bool letterW = identity.model[kVariantLetterIndex] == kVariantLetter;
    const CompactRegisters location =
        CompactRegistersOf(identity.familyCode, letterW, readBuffer, position);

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
    explicitCount = ata::kCompactLogSectors;
    LoadTaskFile(0x00, location.sectorCount, 0x00, location.lbaMid, location.lbaHigh,
                 location.device, ata::kCmdWriteCompactLog);
    bool ok = IssueCommand(ChannelOf(position), DataOut);
    if (ok) {
        TaskFile.command = ata::kCmdReadCompactLog;
        ok = IssueCommand(ChannelOf(position), DataIn);
    }
    explicitCountMode = false;
    return ok;
}
