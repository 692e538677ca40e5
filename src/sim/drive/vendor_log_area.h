// The vendor log area of a simulated drive: the two-sector extended record
// area and the compact log sector.  Kept in memory, and in a file when the
// machine file names one (bytes 0-1023 the extended area, 1024-1535 the
// compact sector), so a record survives the run.  The file is read when the
// drive is built and written whenever the drive stores a record; it is
// created by the first write, never by loading.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

class VendorLogArea {
public:
    static constexpr size_t kExtendedBytes = 1024;
    static constexpr size_t kCompactBytes = 512;

    void Open(const std::string& path);
    std::array<uint8_t, kExtendedBytes>& Extended() { return extended_; }
    std::array<uint8_t, kCompactBytes>& Compact() { return compact_; }
    // Writes the area to its file; false when the file refused it (always
    // true in memory).
    bool Save() const;

private:
    std::string path_;
    std::array<uint8_t, kExtendedBytes> extended_{};
    std::array<uint8_t, kCompactBytes> compact_{};
};

}  // namespace sim
