/*
 * Reads a drive's result record from its vendor log, which has an extended and a compact form told
 * apart by their opening signature, and gives tests a plain value to compare and print.
 */
#include "support/stored_record.h"

#include <ostream>
#include <string>

namespace test {
namespace {

// Where the two record forms keep their signature, error code and result.
constexpr size_t kExtendedCode = 83;
constexpr size_t kExtendedResult = 88;
constexpr size_t kCompactCode = 77;
constexpr size_t kCompactResult = 82;
// The map's two bytes stand right before the error code: 81 and 82 before 83, 75 and 76 before 77.
constexpr size_t kExtendedMap = 81;
constexpr size_t kCompactMap = 75;

}  // namespace

StoredRecord StoredOn(sim::AtaDrive* drive) {
    StoredRecord stored;
    if (drive == nullptr) return stored;
    const auto& extended = drive->Store().Vendor().log.Extended();
    const auto& compact = drive->Store().Vendor().log.Compact();
    // The extended form is looked at first and wins if both signatures are present.
    if (extended[0] == 'Q' && extended[1] == 'L') {
        stored.written = true;
        // High byte first: 0x12 followed by 0x34 gives 0x1234.
        stored.errorCode = static_cast<uint16_t>(extended[kExtendedCode] << 8 | extended[kExtendedCode + 1]);
        stored.result = extended[kExtendedResult];
    } else if (std::string(compact.begin(), compact.begin() + 4) == "TALQ") {
        stored.written = true;
        stored.errorCode = static_cast<uint16_t>(compact[kCompactCode] << 8 | compact[kCompactCode + 1]);
        stored.result = compact[kCompactResult];
    }
    return stored;
}

uint16_t DriveMapOn(sim::AtaDrive* drive) {
    // Past this check a record exists, so one that is not extended must be compact.
    if (drive == nullptr || !StoredOn(drive).written) return 0;
    const auto& extended = drive->Store().Vendor().log.Extended();
    const auto& compact = drive->Store().Vendor().log.Compact();
    if (extended[0] == 'Q' && extended[1] == 'L') {
        return static_cast<uint16_t>(extended[kExtendedMap] << 8 | extended[kExtendedMap + 1]);
    }
    return static_cast<uint16_t>(compact[kCompactMap] << 8 | compact[kCompactMap + 1]);
}

StoredRecord Stored(uint16_t code, uint8_t result) { return {true, code, result}; }

// GoogleTest finds this by its name and namespace when a comparison fails; code 0x1A2B with result
// 5 prints as "1A2B result 5".
void PrintTo(const StoredRecord& record, std::ostream* out) {
    if (!record.written) {
        *out << "(nothing written)";
        return;
    }
    *out << std::hex << std::uppercase << record.errorCode << " result " << std::dec
         << int(record.result);
}

}  // namespace test
