// The vendor log area of a simulated drive: the two-sector extended record
// area and the compact log sector.  Kept in memory, and in a file when the
// machine file names one (bytes 0-1023 the extended area, 1024-1535 the
// compact sector), so a record survives the run.  The file is read when the
// drive is built and written whenever the drive stores a record; it is
// created by the first write, never by loading.  A save replaces the file
// whole or not at all (a new file beside it, flushed to the disk, renamed
// over it), so a failed or interrupted save leaves the previous record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

class VendorLogArea {
public:
    static constexpr size_t kExtendedBytes = 1024;
    static constexpr size_t kCompactBytes = 512;
    static constexpr size_t kFileBytes = kExtendedBytes + kCompactBytes;

    // Reads the file when there is one.  A file that is not a whole log
    // area, or cannot be read, is named in OpenError() and never written.
    void Open(const std::string& path);
    const std::string& OpenError() const { return openError_; }
    std::array<uint8_t, kExtendedBytes>& Extended() { return extended_; }
    std::array<uint8_t, kCompactBytes>& Compact() { return compact_; }
    // Writes the area to its file; false when the file refused it (always
    // true in memory), the file then as it was.
    bool Save();
    // Why the file refused a record, naming it ("area.log: record not
    // saved: cannot make a new file beside it: Permission denied"): the
    // first refusal of the run; empty when every save went through.  The
    // drive only reports a failed command; this is the host's reason.
    const std::string& SaveError() const { return saveError_; }

private:
    bool Read(int fd);
    bool Replace(std::string* problem) const;

    std::string path_;  // where the file is, through symbolic links
    std::string openError_;
    std::string saveError_;
    std::array<uint8_t, kExtendedBytes> extended_{};
    std::array<uint8_t, kCompactBytes> compact_{};
};

}  // namespace sim
