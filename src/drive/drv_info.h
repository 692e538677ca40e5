// CDrvInfo: the maker's vendor commands (guard, sense data, error lists),
// the classification of a failed media command with the capture of bad
// blocks, and the result record written onto the drive.
#pragma once

#include <cstdint>

#include "ata/ata.h"
#include "drive/family.h"

struct LogRecordBody;

class CDrvInfo : public virtual CAta {
public:
    static constexpr int kErrorListEntries = 31;
    static constexpr int kErrorListEntryBytes = 3;  // sense key, ASC, ASCQ
    static constexpr int kCaptureBytes = 9;

    using ErrorListEntry = uint8_t[kErrorListEntryBytes];

    // Which log CaptureRegisters fills an entry for.
    enum CaptureLog : uint8_t { CommandLog = 0, ResultLog = 1 };

    // What ended the step being classified: a command the drive failed, or a
    // verdict (SMART, data read back different) after commands that all
    // succeeded.
    enum FailureCause : uint8_t { CommandFailed = 0, VerdictOnly = 1 };

    // Result codes of the error-list readers.
    static constexpr uint8_t kListOk = 0;
    static constexpr uint8_t kListGuardFailed = 30;
    static constexpr uint8_t kListReadFailed = 36;      // pages 0Fh and 31h
    static constexpr uint8_t kListPageReadFailed = 37;  // page 32h

    // Vendor commands (vendor_commands.cpp).
    bool UnlockVendorCommands(int position);
    bool ReadSenseData(int position);
    bool SetFeatures(int position, uint8_t code, uint8_t value);

    // Classification of a failed media command (classify.cpp).
    void CaptureRegisters(int position, CaptureLog log, uint8_t* entry);
    bool ClassifyDeviceError(int position, FailureCause cause = CommandFailed);

    // Error lists (error_list.cpp).
    uint8_t ReadErrorListPages(int position, uint8_t page);
    uint8_t ReadErrorList(int position, FamilyCode family, uint8_t selector,
                          ErrorListEntry* list);

    // The result record (result_log.cpp, log_builder.cpp).
    bool SaveResultLog(int position);
    bool SaveResultLogExtended(int position);
    bool SaveResultLogCompact(int position);
    bool WriteLogSectors(int position, uint8_t area);
    bool ReadLogSectors(int position, uint8_t area);
    void ComputeDriveMap(int position);

    ErrorListEntry errorList[kErrorListEntries] = {};
    uint8_t errorListCount = 0;  // entries of the 0Fh/31h list unpacked
    uint8_t pageListCount = 0;   // entries of the 32h list unpacked

private:
    uint8_t UnpackErrorList(FamilyCode family, uint8_t reported, ErrorListEntry* list);
    void PrepareResultLog(int position);
    void BuildRecordBody(int position, LogRecordBody* body);
};
