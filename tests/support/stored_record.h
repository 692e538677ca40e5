// The result record a simulated drive holds in its vendor log area, read
// back as the tests compare it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "sim/drive/ata_drive.h"

namespace test {

// Either form of the record: whether one was written, its error code and result.
struct StoredRecord {
    bool written = false;
    uint16_t errorCode = 0;
    uint8_t result = 0;
    bool operator==(const StoredRecord&) const = default;
};
StoredRecord StoredOn(sim::AtaDrive* drive);
// The drive map of the record a drive holds (0 when it holds none).
uint16_t DriveMapOn(sim::AtaDrive* drive);
// A record holding `code` with `result`, for comparisons.
StoredRecord Stored(uint16_t code, uint8_t result);
void PrintTo(const StoredRecord& record, std::ostream* out);

}  // namespace test
