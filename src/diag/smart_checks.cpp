// Steps 1 and 6 of the QUICK TEST (6 is also step 8 of the COMPREHENSIVE
// TEST): the drive's SMART verdict, and after the scans also its attribute
// thresholds and its own error history.
#include "app/talq.h"
#include "diag/test_layout.h"
#include "drive/shared_types.h"

using namespace diag;

namespace {

// Only these families are asked for their tables and error lists.
constexpr FamilyCode kFamiliesWithHistory[] = {3155, 3160};

// Error-history entries (sense key, ASC, ASCQ) that fail the drive.
constexpr uint8_t kFatalEntries[][CDrvInfo::kErrorListEntryBytes] = {
    {0x04, 0x03, 0x80},
    {0x04, 0xC4, 0x01},
    {0x04, 0x15, 0x01},
};

bool IsFatal(const CDrvInfo::ErrorListEntry& entry) {
    for (const auto& fatal : kFatalEntries) {
        if (entry[0] == fatal[0] && entry[1] == fatal[1] && entry[2] == fatal[2]) return true;
    }
    return false;
}

}  // namespace

// SMART ENABLE OPERATIONS, then RETURN STATUS.  A drive that refuses either
// command (SMART unsupported or disabled) is not failed for it.
uint8_t CTalq::SmartStatusCheck(int position) {
    if (!SmartCommand(position, NonData, ata::kSmartEnable)) return kSmartUnavailable;
    if (!SmartCommand(position, NonData, ata::kSmartReturnStatus)) return kSmartUnavailable;
    return SmartThresholdExceeded() ? kSmartExceeded : kSmartWithinThresholds;
}

uint8_t CTalq::PreSmartCheck(int position) {
    return SmartStatusCheck(position) == kSmartExceeded ? kSmartThresholdExceeded : kSmartPassed;
}

// Whatever entries the read reports are tested.  A read that failed reports
// none: the list and its count still hold an earlier read's entries (another
// drive's history, or the other list), which say nothing about this drive.
bool CTalq::ErrorListHasFatalEntry(int position, uint8_t selector) {
    const bool read = ReadErrorList(position, familyCode, selector, errorList) == kListOk;
    uint8_t count = selector == ata::kPageList ? pageListCount : errorListCount;
    if (!read) count = 0;
    if (count > kErrorListEntries) count = kErrorListEntries;
    for (uint8_t i = 0; i < count; ++i) {
        if (IsFatal(errorList[i])) return true;
    }
    return false;
}

uint8_t CTalq::PostSmartCheck(int position) {
    uint8_t status = SmartStatusCheck(position);
    if (status == kSmartExceeded) return kSmartThresholdExceeded;
    if (status == kSmartUnavailable) return kSmartPassed;
    if (!InFamilies(familyCode, kFamiliesWithHistory)) return kSmartPassed;

    uint8_t tables = ReadSmartTables(position);
    if (tables != kSmartOk) return tables;
    if (FirstFailingAttribute() >= 0) return kSmartAttributeFailed;

    if (ErrorListHasFatalEntry(position, ata::kPageErrorList)) return kSmartErrorHistory;
    if (ErrorListHasFatalEntry(position, ata::kPageList)) return kSmartErrorHistory;
    return kSmartPassed;
}
