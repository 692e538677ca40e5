#include "sim/drive/disk_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

DiskImage::DiskImage(const std::string& path, uint32_t sectors) {
    if (path.empty()) return;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        openError_ = path + ": " + std::strerror(errno);
        return;
    }
    // A new file gets its full length as a hole, so its size tells the
    // capacity while the disk holds only the written sectors.
    off_t length = ::lseek(fd_, 0, SEEK_END);
    const off_t capacity = static_cast<off_t>(sectors) * 512;
    if (length < capacity && ::ftruncate(fd_, capacity) != 0) {
        openError_ = path + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
    }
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
    if (got < 0) got = 0;
    if (got < 512) std::memset(data + got, 0, 512 - static_cast<size_t>(got));
}

bool DiskImage::Write(uint32_t lba, const uint8_t* data) {
    if (fd_ < 0) {
        std::memcpy(memory_[lba].data(), data, 512);
        return true;
    }
    return ::pwrite(fd_, data, 512, static_cast<off_t>(lba) * 512) == 512;
}

}  // namespace sim
