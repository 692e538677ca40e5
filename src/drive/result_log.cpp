// Writing the result record onto the drive: the extended form through the
// log area (64h, read back with C2h) and the compact form at the location
// the drive reports in its sense data (FDh, read back with FCh).
#include <cstring>

#include "ata/read_back.h"
#include "drive/app_link.h"
#include "drive/compact_location.h"
#include "drive/drv_info.h"
#include "drive/ident.h"
#include "drive/log_record.h"

// Picks the extended or the compact record by the drive's family code, writes it and reads it
// back. Both paths fill a local record, copy it to writeBuffer, unlock the vendor commands and
// only then send it, so a step that fails returns false before anything later is sent. The
// extended path compares the two buffers byte for byte. The compact path first needs the drive's
// sense data to learn where to write.
bool CDrvInfo::SaveResultLog(int position) {
    const FamilyCode family = applink::Identity(*this).familyCode;
    return InFamilies(family, family::kExtendedRecord) ? SaveResultLogExtended(position)
                                                       : SaveResultLogCompact(position);
}

// While explicitCountMode is set the transfer length comes from explicitCount. The flag is cleared
// whether or not the command succeeds, because it would otherwise carry over to the next command
// issued.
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
    // Bytes that no later step sets keep the fill value, not whatever was on the stack.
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
    // The comparison below uses readBuffer, so data left there earlier must not pass for what the
    // drive returned.
    ClearForReadBack(*this, sizeof(record));
    if (!ReadLogSectors(position, ata::kPageLogArea)) return false;
    return std::memcmp(readBuffer, writeBuffer, sizeof(record)) == 0;
}

bool CDrvInfo::SaveResultLogCompact(int position) {
    if (!ReadSenseData(position)) return false;
    const CIdent& identity = applink::Identity(*this);
    // Worked out now, while readBuffer still holds the sense data; the read at the end of this
    // method reuses that buffer.
    const CompactLogRegisters location =
        CompactLogRegistersOf(identity.familyCode, identity.model, readBuffer, position);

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
        // Only the command byte changes, so the read uses the same location registers as the
        // write; explicitCountMode stays on for both transfers.
        TaskFile.command = ata::kCmdReadCompactLog;
        ok = IssueCommand(ChannelOf(position), DataIn);
    }
    explicitCountMode = false;
    return ok;
}
