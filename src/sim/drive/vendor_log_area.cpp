/*
 * Loads the vendor log area from its file and saves it back whole. Open settles the path and
 * records why a file cannot be used; Save then refuses to touch such a file, and otherwise goes
 * through Replace and syncs the folder. With an empty path the area lives in memory alone and
 * saving succeeds at once.
 */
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
    // Not reported as a failure: the new file is already in place by now.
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
    // Only a missing file counts as new; other stat errors go on to the open, which records the
    // problem.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return;  // never written yet
    std::error_code ignored;
    // A rename over a symbolic link would replace the link, so the path is resolved to its target
    // first. On failure the result is empty and the given path stays.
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
    // The size must be exactly 1024 + 512 = 1536 bytes; a longer file is rejected too.
    if (::fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(kFileBytes)) return false;
    return ReadAll(fd, extended_.data(), kExtendedBytes) && ReadAll(fd, compact_.data(), kCompactBytes);
}

bool VendorLogArea::Save() {
    if (path_.empty()) return true;
    if (!openError_.empty()) return false;  // not the drive's file to replace
    std::string problem;
    if (!Replace(&problem)) {
        // Later refusals do not overwrite the first reason.
        if (saveError_.empty())
            saveError_ = NameForMessage(path_) + ": record not saved: " + problem;
        return false;
    }
    SyncFolderOf(path_);
    return true;
}

// The record's two parts in one new file, renamed over the old one.
bool VendorLogArea::Replace(std::string* problem) const {
    std::array<uint8_t, kExtendedBytes + kCompactBytes> bytes;
    std::memcpy(bytes.data(), extended_.data(), kExtendedBytes);
    std::memcpy(bytes.data() + kExtendedBytes, compact_.data(), kCompactBytes);
    struct stat previous {};
    // The new file takes over the old one's permission bits, which the rename would otherwise
    // lose; a first save uses 0644.
    const unsigned permissions = ::stat(path_.c_str(), &previous) == 0 ? previous.st_mode & 07777 : 0644;
    return ReplaceFileWhole(path_, bytes.data(), bytes.size(), permissions, problem);
}

}  // namespace sim
