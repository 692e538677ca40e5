/*
 * Builds the two SMART sectors, attribute values and failure thresholds, from a drive's
 * configuration or from the default tables. Both builders clear the buffer, place entry n at byte
 * 2 + 12n and end with Finish, which adds the revision word and the checksum. A host pairs the two
 * sectors by attribute id, so the default tables list the same ids in the same order.
 */
#include "sim/drive/smart_data.h"

#include <cstring>

namespace sim {
namespace {

constexpr uint16_t kDataRevision = 0x0010;
constexpr int kFirstEntry = 2;
constexpr int kEntryBytes = 12;
// The table ends at 2 + 30 * 12 = 362, exactly where the status bytes begin; one more entry would
// run into them.
constexpr int kEntries = 30;
constexpr int kOfflineStatus = 362;
constexpr int kSelfTestStatus = 363;
constexpr int kOfflineSeconds = 364;
constexpr int kOfflineCapability = 367;
constexpr int kSmartCapability = 368;
constexpr int kErrorLogging = 370;
constexpr uint8_t kOfflineCompleted = 0x82;
constexpr uint8_t kOfflineCapabilities = 0x1B;
constexpr uint16_t kSaveAttributesAcrossPowerModes = 0x0003;
constexpr uint16_t kOfflineCollectionSeconds = 600;
constexpr uint8_t kErrorLoggingSupported = 0x01;

// Must be the last step of a builder: it sums bytes 0 to 510, the revision word included, so the
// revision is stored first and a later change would break the checksum.
void Finish(uint8_t* data) {
    data[0] = static_cast<uint8_t>(kDataRevision);
    data[1] = static_cast<uint8_t>(kDataRevision >> 8);
    uint8_t sum = 0;
    for (int i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    data[511] = static_cast<uint8_t>(0x100 - sum);
}

}  // namespace

const std::vector<SmartAttribute>& DefaultSmartAttributes() {
    static const std::vector<SmartAttribute> rows = {
        {0x01, 0x000B, 100, 100},  // read error rate (pre-failure)
        {0x03, 0x0027, 95, 95},    // spin-up time (pre-failure)
        {0x05, 0x0033, 100, 100},  // reallocated sectors (pre-failure)
        {0x09, 0x0032, 98, 98},    // power-on hours
        {0x0C, 0x0032, 99, 99},    // power cycles
        {0xC2, 0x0022, 110, 90},   // temperature
    };
    return rows;
}

// The thresholds lie below the default current values (62 against 100 for id 01h), so no default
// attribute reads as failed.
const std::vector<SmartThreshold>& DefaultSmartThresholds() {
    static const std::vector<SmartThreshold> rows = {
        {0x01, 62}, {0x03, 33}, {0x05, 5}, {0x09, 0}, {0x0C, 0}, {0xC2, 0},
    };
    return rows;
}

void BuildSmartData(const SmartConfig& smart, uint8_t data[512]) {
    std::memset(data, 0, 512);
    const auto& rows = smart.attributes.empty() ? DefaultSmartAttributes() : smart.attributes;
    // Rows past the thirtieth are dropped; unused entries keep id 0 from the memset.
    for (size_t n = 0; n < rows.size() && n < kEntries; ++n) {
        uint8_t* entry = data + kFirstEntry + kEntryBytes * n;
        entry[0] = rows[n].id;
        entry[1] = static_cast<uint8_t>(rows[n].flags);
        entry[2] = static_cast<uint8_t>(rows[n].flags >> 8);
        entry[3] = rows[n].current;
        // Bytes 5 to 11 of the entry, where the raw value lies, stay zero.
        entry[4] = rows[n].worst;
    }
    data[kOfflineStatus] = kOfflineCompleted;
    data[kSelfTestStatus] = 0;
    // Low byte first: 600 = 0258h puts 58h in byte 364 and 02h in byte 365.
    data[kOfflineSeconds] = static_cast<uint8_t>(kOfflineCollectionSeconds);
    data[kOfflineSeconds + 1] = static_cast<uint8_t>(kOfflineCollectionSeconds >> 8);
    data[kOfflineCapability] = kOfflineCapabilities;
    data[kSmartCapability] = static_cast<uint8_t>(kSaveAttributesAcrossPowerModes);
    data[kErrorLogging] = kErrorLoggingSupported;
    Finish(data);
}

void BuildSmartThresholds(const SmartConfig& smart, uint8_t data[512]) {
    std::memset(data, 0, 512);
    // Configured attributes without thresholds get threshold 0 (never fails).
    std::vector<SmartThreshold> rows = smart.thresholds;
    // The default thresholds serve only when the attributes are the defaults too; otherwise their
    // ids could differ from those BuildSmartData reports. Configured thresholds are used as they
    // are.
    if (rows.empty()) {
        if (smart.attributes.empty()) {
            rows = DefaultSmartThresholds();
        } else {
            for (const SmartAttribute& attribute : smart.attributes) rows.push_back({attribute.id, 0});
        }
    }
    for (size_t n = 0; n < rows.size() && n < kEntries; ++n) {
        uint8_t* entry = data + kFirstEntry + kEntryBytes * n;
        entry[0] = rows[n].id;
        entry[1] = rows[n].threshold;
    }
    Finish(data);
}

}  // namespace sim
