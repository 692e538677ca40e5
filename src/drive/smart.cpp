/*
 * Sends SMART commands and turns the drive's answers into two tables that can be searched for a
 * failing attribute. ReadSmartTables runs the sequence: it enables SMART, then reads the data and
 * the threshold sector, each going from readBuffer through a scratch copy into its table.
 * FirstFailingAttribute works on those tables, so it needs a successful ReadSmartTables first,
 * while SmartThresholdExceeded looks only at result registers. The object owns both tables until
 * they are released.
 */
#include "drive/smart.h"

#include <cstring>

#include "drive/shared_types.h"
#include "platform/platform.h"

namespace {

void* AllocateZeroed(size_t bytes) {
    void* block = platform::DosAllocate(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

bool ReadsSmartData(uint8_t subcommand) {
    return subcommand == ata::kSmartReadData || subcommand == ata::kSmartReadThresholds ||
           subcommand == ata::kSmartReadLog;
}

}  // namespace

// The application object is static: on the host it is destroyed after the
// simulated PC that handed out the tables has gone, taking that memory with it.
CSmart::~CSmart() {
    if (!platform::Installed()) return;
    ReleaseSmartTables();
}

void CSmart::ReleaseSmartTables() {
    if (attributeTable) platform::DosRelease(attributeTable);
    if (thresholdTable) platform::DosRelease(thresholdTable);
    // Cleared so that a later release, the destructor's included, does not free the tables twice,
    // and so that ReadSmartTables allocates them again.
    attributeTable = nullptr;
    thresholdTable = nullptr;
}

bool CSmart::SmartCommand(int position, Protocol protocol, uint8_t subcommand) {
    const bool data = ReadsSmartData(subcommand);
    LoadTaskFile(subcommand, data ? ata::kSmartDataSectorCount : 0x00,
                 data ? ata::kSmartDataLbaLow : 0x00, ata::kSmartSignatureMid,
                 ata::kSmartSignatureHigh, DeviceNoAddress(position), ata::kCmdSmart);
    return IssueCommand(ChannelOf(position), protocol);
}

bool CSmart::SmartReadTable(int position, ScratchEntry* scratch, uint8_t subcommand) {
    if (!SmartCommand(position, DataIn, subcommand)) return false;
    ParseSmartTable(scratch, subcommand);
    return true;
}

// The two tables are paired by index, not by attribute id.
void CSmart::ParseSmartTable(ScratchEntry* scratch, uint8_t subcommand) {
    for (int n = 0; n < kSmartEntries; ++n) {
        uint8_t* entry = scratch[n];
        // The last entry, 29, starts at byte 2 + 12 * 29 = 350 and ends before 362, inside the
        // 512-byte sector.
        std::memcpy(entry, readBuffer + kSmartFirstEntry + kSmartEntryBytes * n,
                    kSmartEntryBytes);
        if (subcommand == ata::kSmartReadData) {
            // Byte 2, the high byte of the flags, is skipped.
            attributeTable[n] = {entry[0], entry[1], entry[3], entry[4]};
        } else {
            thresholdTable[n] = {entry[0], entry[1]};
        }
    }
}

// The tables of an earlier call are reused (and cleared), so a second call
// neither leaks them nor shows the previous drive's values after a failure.
uint8_t CSmart::ReadSmartTables(int position) {
    auto* scratch = static_cast<ScratchEntry*>(AllocateZeroed(kSmartEntries * kSmartEntryBytes));
    if (!attributeTable) {
        attributeTable = static_cast<SmartAttribute*>(
            platform::DosAllocate(kSmartEntries * sizeof(SmartAttribute)));
    }
    if (!thresholdTable) {
        thresholdTable = static_cast<SmartThreshold*>(
            platform::DosAllocate(kSmartEntries * sizeof(SmartThreshold)));
    }
    // Only the scratch block is given back here; a table that was allocated stays in its member
    // for the next call or the release.
    if (!scratch || !attributeTable || !thresholdTable) {
        if (scratch) platform::DosRelease(scratch);
        return kSmartOutOfMemory;
    }
    std::memset(attributeTable, 0, kSmartEntries * sizeof(SmartAttribute));
    std::memset(thresholdTable, 0, kSmartEntries * sizeof(SmartThreshold));

    uint8_t result = kSmartOk;
    // The chain stops at the first failure, and the code tells which step it was. If the threshold
    // read fails, the attribute table is already filled while the thresholds are still zero.
    if (!SmartCommand(position, NonData, ata::kSmartEnable)) {
        result = kSmartEnableFailed;
    } else if (!SmartReadTable(position, scratch, ata::kSmartReadData)) {
        result = kSmartReadDataFailed;
    } else if (!SmartReadTable(position, scratch, ata::kSmartReadThresholds)) {
        result = kSmartReadThresholdsFailed;
    }
    platform::DosRelease(scratch);
    return result;
}

bool CSmart::SmartThresholdExceeded() const {
    return resultLbaMid == ata::kSmartExceededMid && resultLbaHigh == ata::kSmartExceededHigh;
}

int CSmart::FirstFailingAttribute() const {
    if (!attributeTable || !thresholdTable) return -1;
    for (int n = 0; n < kSmartEntries; ++n) {
        // Entries left at zero lack the flag and are skipped as well.
        if ((attributeTable[n].flagsLow & kPreFailureFlag) == 0) continue;
        // Equality counts as failing: with threshold 51, a worst value of 51 returns n and 52
        // passes.
        if (thresholdTable[n].threshold >= attributeTable[n].worst) return n;
    }
    return -1;
}
