// The media of one simulated drive: the user sectors (a disk image), the
// sectors that cannot be read back, and the check bytes a WRITE LONG left
// on a sector whose data they do not match.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/drive/disk_image.h"

namespace sim {

class MediaStore {
public:
    // `image` empty: the sectors live in memory.  `badSectors` start
    // unreadable.
    MediaStore(const std::string& image, uint32_t sectors, const std::vector<uint32_t>& badSectors);

    // First unreadable sector in [lba, lba + count), or false.
    bool FirstUnreadable(uint32_t lba, uint32_t count, uint32_t* bad) const;
    bool Readable(uint32_t lba) const { return unreadable_.count(lba) == 0; }
    // A sector left unreadable by a WRITE LONG with check bytes that do not
    // match its data; READ LONG returns those check bytes.
    void MarkUnreadable(uint32_t lba, const std::array<uint8_t, 4>& checkBytes);
    const std::array<uint8_t, 4>* StoredCheckBytes(uint32_t lba) const;
    // The sector as stored, readable or not.
    void Read(uint32_t lba, uint8_t* data) const { image_.Read(lba, data); }
    // Writes the sector and makes it readable again; false when the image
    // file refused the write.
    bool Write(uint32_t lba, const uint8_t* data);
    const DiskImage& Image() const { return image_; }
    DiskImage& Image() { return image_; }

private:
    DiskImage image_;
    std::set<uint32_t> unreadable_;
    std::map<uint32_t, std::array<uint8_t, 4>> checkBytes_;
};

}  // namespace sim
