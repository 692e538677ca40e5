#include "sim/drive/vendor_log_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sim/core/file_checks.h"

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

bool VendorLogArea::Save() {
    if (path_.empty()) return true;
    if (!openError_.empty()) return false;  // not the drive's file to replace
    std::string problem;
    if (!Replace(&problem)) {
        if (saveError_.empty())
            saveError_ = NameForMessage(path_) + ": record not saved: " + problem;
        return false;
    }
    SyncFolderOf(path_);
    return true;
}

// A new file beside the old one, written, flushed, renamed over it.  Its
// name is short, so a log area whose own name is as long as the system
// allows still gets one.
bool VendorLogArea::Replace(std::string* problem) const {
    const std::string temporary = FolderOf(path_) + "/.talq-saving-" + std::to_string(::getpid());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *problem = std::string("cannot make a new file beside it: ") + std::strerror(errno);
        return false;
    }
    struct stat previous {};
    if (::stat(path_.c_str(), &previous) == 0) ::fchmod(fd, previous.st_mode & 07777);
    const char* failed = nullptr;
    int error = 0;
    if (!WriteAll(fd, extended_.data(), kExtendedBytes) ||
        !WriteAll(fd, compact_.data(), kCompactBytes)) {
        failed = "cannot write it: ";
    } else if (::fsync(fd) != 0) {
        failed = "cannot flush it to the disk: ";
    }
    if (failed != nullptr) error = errno;
    if (::close(fd) != 0 && failed == nullptr) {
        failed = "cannot write it: ";
        error = errno;
    }
    if (failed == nullptr && ::rename(temporary.c_str(), path_.c_str()) != 0) {
        failed = "cannot put the new file in its place: ";
        error = errno;
    }
    if (failed == nullptr) return true;
    *problem = failed + std::string(std::strerror(error));
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace sim
