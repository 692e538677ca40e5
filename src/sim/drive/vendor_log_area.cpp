#include "sim/drive/vendor_log_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sim/machine/file_checks.h"

namespace sim {
namespace {

// The folder's entry for the renamed file reaches the disk too.
void SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void VendorLogArea::Open(const std::string& path) {
    path_ = path;
    openError_.clear();
    if (path.empty()) return;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return;  // never written yet
    std::error_code ignored;
    const std::filesystem::path real = std::filesystem::canonical(path, ignored);
    if (!real.empty()) path_ = real.string();
    std::string problem;
    const int fd = OpenRegularFile(path_, O_RDONLY, &problem);
    if (fd < 0) {
        openError_ = NameForMessage(path) + ": " + problem;
        return;
    }
    if (!Read(fd)) openError_ = NameForMessage(path) + ": is not a log area of " + std::to_string(kFileBytes) + " bytes";
    ::close(fd);
}

bool VendorLogArea::Read(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(kFileBytes)) return false;
    return ReadAll(fd, extended_.data(), kExtendedBytes) && ReadAll(fd, compact_.data(), kCompactBytes);
}

bool VendorLogArea::Save() const {
    if (path_.empty()) return true;
    if (!openError_.empty()) return false;  // not the drive's file to replace
    const std::string temporary = path_ + ".saving-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat previous {};
    if (::stat(path_.c_str(), &previous) == 0) ::fchmod(fd, previous.st_mode & 07777);
    bool saved = WriteAll(fd, extended_.data(), kExtendedBytes) && WriteAll(fd, compact_.data(), kCompactBytes) &&
                 ::fsync(fd) == 0;
    saved = ::close(fd) == 0 && saved;
    saved = saved && ::rename(temporary.c_str(), path_.c_str()) == 0;
    if (!saved) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path_);
    return true;
}

}  // namespace sim
