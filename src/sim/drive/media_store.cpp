/*
 * Keeps the marks for unreadable sectors and their check bytes beside the disk image, so that a
 * sector's data stay stored while it counts as unreadable, until a successful write clears both
 * marks.
 */
#include "sim/drive/media_store.h"

namespace sim {

MediaStore::MediaStore(const std::string& image, uint32_t sectors, const std::vector<uint32_t>& badSectors)
    : image_(image, sectors), unreadable_(badSectors.begin(), badSectors.end()) {}

bool MediaStore::FirstUnreadable(uint32_t lba, uint32_t count, uint32_t* bad) const {
    auto found = unreadable_.lower_bound(lba);
    // The found sector is at or above lba, so the difference cannot wrap, and lba + count, which
    // could, is never formed. From 100 for 8 sectors, 107 is reported and 108 is not.
    if (found == unreadable_.end() || *found - lba >= count) return false;
    *bad = *found;
    return true;
}

bool MediaStore::Write(uint32_t lba, const uint8_t* data) {
    // A refused write leaves the marks as they were.
    if (!image_.Write(lba, data)) return false;
    unreadable_.erase(lba);
    checkBytes_.erase(lba);
    return true;
}

void MediaStore::MarkUnreadable(uint32_t lba, const std::array<uint8_t, 4>& checkBytes) {
    unreadable_.insert(lba);
    checkBytes_[lba] = checkBytes;
}

const std::array<uint8_t, 4>* MediaStore::StoredCheckBytes(uint32_t lba) const {
    auto found = checkBytes_.find(lba);
    return found == checkBytes_.end() ? nullptr : &found->second;
}

}  // namespace sim
