// CSmart: SMART commands and the attribute and threshold tables.
#pragma once

#include <cstdint>

#include "ata/ata.h"

// One attribute of the SMART data sector.
struct SmartAttribute {
    uint8_t id;
    uint8_t flagsLow;  // low byte of the status flags; bit 0: pre-failure attribute
    uint8_t current;   // current normalized value
    uint8_t worst;     // worst normalized value
};
static_assert(sizeof(SmartAttribute) == 4);

// One entry of the SMART threshold sector.
struct SmartThreshold {
    uint8_t id;
    uint8_t threshold;
};
static_assert(sizeof(SmartThreshold) == 2);

class CSmart : public virtual CAta {
public:
    static constexpr int kSmartEntries = 30;
    static constexpr int kSmartEntryBytes = 12;
    // Entry n of both sectors starts at 2 + 12n.
    static constexpr int kSmartFirstEntry = 2;
    // flagsLow bit 0 marks a pre-failure attribute; only those can fail.
    static constexpr uint8_t kPreFailureFlag = 0x01;

    // ReadSmartTables results.
    static constexpr uint8_t kSmartOk = 0;
    static constexpr uint8_t kSmartEnableFailed = 10;
    static constexpr uint8_t kSmartReadDataFailed = 11;
    static constexpr uint8_t kSmartReadThresholdsFailed = 12;
    static constexpr uint8_t kSmartOutOfMemory = 20;

    using ScratchEntry = uint8_t[kSmartEntryBytes];

    CSmart() = default;
    ~CSmart();
    CSmart(const CSmart&) = delete;
    CSmart& operator=(const CSmart&) = delete;

    bool SmartCommand(int position, Protocol protocol, uint8_t subcommand);
    bool SmartReadTable(int position, ScratchEntry* scratch, uint8_t subcommand);
    void ParseSmartTable(ScratchEntry* scratch, uint8_t subcommand);
    uint8_t ReadSmartTables(int position);
    // Gives both tables back to DOS; the destructor does it as well.
    void ReleaseSmartTables();

    // 1 when the last RETURN STATUS answered with the threshold-exceeded pair.
    bool SmartThresholdExceeded() const;
    // Index of the first pre-failure attribute whose threshold reaches its
    // worst value (tables paired by index), or -1 when none fails.
    int FirstFailingAttribute() const;

    SmartAttribute* attributeTable = nullptr;  // kSmartEntries records
    SmartThreshold* thresholdTable = nullptr;  // kSmartEntries records
};
