#include "sim/core/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sim {
namespace {

constexpr const char* kEllipsis = "...";

// What a stat found, as a message says it; empty for a regular file.
std::string WhyNotRegular(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return "";
    if (S_ISDIR(info.st_mode)) return "is a directory, not a file";
    if (S_ISFIFO(info.st_mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(info.st_mode)) return "is a socket, not a regular file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

// The kernel's own file systems show their files as regular ones, but a
// read may block (/proc/kmsg), a write acts on the kernel, and a size says
// nothing.
constexpr long kKernelFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
};
constexpr const char* kKernelFile =
    "is a file of the kernel (/proc, /sys), not a file to read or keep";

bool OnKernelFileSystem(const struct statfs& system) {
    for (long type : kKernelFileSystems) {
        if (static_cast<long>(system.f_type) == type) return true;
    }
    return false;
}

// What an open regular file is not; empty when it is a plain one.
std::string WhyNotPlain(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return WhyNotRegular(info);
    struct statfs system {};
    if (::fstatfs(fd, &system) == 0 && OnKernelFileSystem(system)) return kKernelFile;
    return "";
}

}  // namespace

std::string NameForMessage(const std::string& name, size_t limit) {
    std::string shown;
    for (char c : name) {
        if (shown.size() == limit) {
            shown.replace(limit - std::strlen(kEllipsis), std::string::npos, kEllipsis);
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        shown.push_back(byte >= 0x20 && byte < 0x7F ? c : '?');
    }
    return shown;
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string WhyNotAFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        struct statfs system {};
        if (S_ISREG(info.st_mode) && ::statfs(path.c_str(), &system) == 0 &&
            OnKernelFileSystem(system)) {
            return kKernelFile;
        }
        return WhyNotRegular(info);
    }
    if (errno != ENOENT) return std::strerror(errno);
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return "its folder does not exist";
    }
    return "";
}

namespace {

// Where a chain of links ends, when the last one leads to a name that does
// not exist yet (a dangling link); `path` itself otherwise.  The file a
// run makes there is the file the link names.
std::filesystem::path FollowDanglingLinks(const std::filesystem::path& path) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit
    std::filesystem::path at = path;
    std::error_code error;
    for (int hop = 0; hop < kMostLinks && std::filesystem::is_symlink(at, error); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(at, error);
        if (error) break;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at;
}

}  // namespace

NamedFile NameFile(const std::string& role, const std::string& path) {
    NamedFile file{role, path, path};
    std::error_code ignored;
    const auto resolved = std::filesystem::weakly_canonical(
        FollowDanglingLinks(std::filesystem::absolute(path, ignored)), ignored);
    if (!resolved.empty()) file.resolved = resolved.string();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        file.exists = true;
        file.device = info.st_dev;
        file.inode = info.st_ino;
    }
    return file;
}

bool SameFile(const NamedFile& a, const NamedFile& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

const NamedFile* SameFileAmong(const NamedFile& file, const std::vector<NamedFile>& earlier) {
    for (const NamedFile& other : earlier) {
        if (SameFile(file, other)) return &other;
    }
    return nullptr;
}

int OpenRegularFile(const std::string& path, int flags, std::string* error) {
    // A device is not even opened: opening some acts on them.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        *error = WhyNotRegular(before);
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    *error = WhyNotPlain(fd);
    if (!error->empty()) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, size_t limit, std::string* text, std::string* error) {
    const int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) return false;
    // A read that would wait (a file that is not what it says) fails.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Read one byte more than allowed: a file may say less than it holds
    // (/proc) or grow while it is read.
    std::string content(limit + 1, '\0');
    size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno == EAGAIN ? "cannot be read without waiting" : std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > limit) {
        *error = "is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    content.resize(got);
    *text = std::move(content);
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Hands `put` what is left until all of `size` bytes went; false with errno
// set when the file refused some (ENOSPC when it took nothing more).
template <typename Put>
bool PutAll(const void* data, size_t size, Put put) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = put(bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t size) {
    return PutAll(data, size,
                  [fd](const char* bytes, size_t count) { return ::write(fd, bytes, count); });
}

bool WriteAllAt(int fd, const void* data, size_t size, off_t offset) {
    return PutAll(data, size, [fd, &offset](const char* bytes, size_t count) {
        const ssize_t n = ::pwrite(fd, bytes, count, offset);
        if (n > 0) offset += n;
        return n;
    });
}

bool ReplaceFileWhole(const std::string& target, const void* data, size_t size,
                      unsigned permissions, std::string* problem) {
    std::string temporary = FolderOf(target) + "/.talq-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *problem = std::string("cannot make a new file beside it: ") + std::strerror(errno);
        return false;
    }
    const char* failed = nullptr;
    int error = 0;
    if (!WriteAll(fd, data, size) || ::fchmod(fd, permissions) != 0) {
        failed = "cannot write it: ";
    } else if (::fsync(fd) != 0) {
        failed = "cannot flush it to the disk: ";
    }
    if (failed != nullptr) error = errno;
    if (::close(fd) != 0 && failed == nullptr) {
        failed = "cannot write it: ";
        error = errno;
    }
    if (failed == nullptr && ::rename(temporary.c_str(), target.c_str()) != 0) {
        failed = "cannot put the new file in its place: ";
        error = errno;
    }
    if (failed == nullptr) return true;
    *problem = failed + std::string(std::strerror(error));
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace sim
