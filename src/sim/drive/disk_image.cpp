/*
 * Keeps 512-byte sectors either in a map keyed by LBA or in a file, and fd_ decides which: while
 * it is negative, Read and Write use the map. The constructor settles this once, so a file that
 * cannot be opened or extended still leaves a working image in memory. Write marks the file as
 * unflushed, Flush syncs only when that mark is set, and refusals from both go through
 * NoteRefusal.
 */
#include "sim/drive/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/core/file_checks.h"

namespace sim {

DiskImage::DiskImage(const std::string& path, uint32_t sectors) : path_(path) {
    if (path.empty()) return;
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    std::string problem;
    fd_ = OpenRegularFile(path, O_RDWR | O_CREAT, &problem);
    if (fd_ < 0) {
        openError_ = NameForMessage(path) + ": " + problem;
        return;
    }
    // A new file gets its full length as a hole, so its size tells the
    // capacity while the disk holds only the written sectors.
    off_t length = ::lseek(fd_, 0, SEEK_END);
    // Widened before multiplying: in 32 bits the product would wrap to 0 at 8388608 sectors. A
    // file already longer than this keeps its length.
    const off_t capacity = static_cast<off_t>(sectors) * 512;
    if (length < capacity && ::ftruncate(fd_, capacity) != 0) {
        openError_ = NameForMessage(path) + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        // A refused start leaves no file it made.
        if (!existed) ::unlink(path.c_str());
        return;
    }
    if (!existed) madeFile_ = path;
}

DiskImage::~DiskImage() {
    if (fd_ >= 0) ::close(fd_);
}

void DiskImage::Read(uint32_t lba, uint8_t* data) const {
    if (fd_ < 0) {
        auto found = memory_.find(lba);
        if (found == memory_.end()) {
            std::memset(data, 0, 512);
        } else {
            std::memcpy(data, found->second.data(), 512);
        }
        return;
    }
    ssize_t got = ::pread(fd_, data, 512, static_cast<off_t>(lba) * 512);
    // A failed read counts as zero bytes, and whatever is missing becomes zeros: 200 bytes read
    // leave 312 to clear.
    if (got < 0) got = 0;
    if (got < 512) std::memset(data + got, 0, 512 - static_cast<size_t>(got));
}

bool DiskImage::Write(uint32_t lba, const uint8_t* data) {
    if (fd_ < 0) {
        std::memcpy(memory_[lba].data(), data, 512);
        return true;
    }
    if (WriteAllAt(fd_, data, 512, static_cast<off_t>(lba) * 512)) {
        unflushed_ = true;
        return true;
    }
    NoteRefusal("sector " + std::to_string(lba) + " not written: " + std::strerror(errno));
    return false;
}

void DiskImage::Flush() {
    if (fd_ < 0 || !unflushed_) return;
    unflushed_ = false;
    if (::fsync(fd_) != 0)
        NoteRefusal(std::string("not flushed to the disk: ") + std::strerror(errno));
}

void DiskImage::NoteRefusal(const std::string& what) {
    // Later refusals are dropped, so the message names the first cause.
    if (writeError_.empty()) writeError_ = NameForMessage(path_) + ": " + what;
}

}  // namespace sim
