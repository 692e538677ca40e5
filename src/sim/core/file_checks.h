// Checks on the files a run takes from outside (the machine file, drive
// files, the host's output files) that never block and never touch what
// they look at, and names from outside made fit for a one-line message.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

// Longest name shown in a message; a longer one is cut and ends in "...".
constexpr size_t kMessageNameChars = 120;

// `name` as a message may show it: bytes that are not printable ASCII (a
// terminal would act on an escape sequence) become '?', and a long name is
// cut to `limit` characters.
std::string NameForMessage(const std::string& name, size_t limit = kMessageNameChars);

// Empty when `path` is a regular file, or names nothing in an existing
// folder (so a file can be made there); otherwise why not ("is a FIFO", "is
// a directory", "its folder does not exist", ...).  Touches nothing.
std::string WhyNotAFile(const std::string& path);

// The folder `path` is in ("." for a bare name).
std::string FolderOf(const std::string& path);

// A file named from outside, with what tells whether another name leads to
// the same file: its device and inode when it exists, otherwise its path
// with links and "." / ".." resolved.
struct NamedFile {
    std::string role;  // how messages call it: "drives[0].image", "TALQ_RESULT"
    std::string path;
    std::string resolved;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

NamedFile NameFile(const std::string& role, const std::string& path);
bool SameFile(const NamedFile& a, const NamedFile& b);
// The first of `earlier` that is the same file as `file`, or null.
const NamedFile* SameFileAmong(const NamedFile& file, const std::vector<NamedFile>& earlier);

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_CREAT, ...) without
// blocking on a FIFO and keeps it only when it is a regular file; -1 with
// the reason in `error` otherwise.  The descriptor is blocking again.
int OpenRegularFile(const std::string& path, int flags, std::string* error);

// The whole of a regular file of at most `limit` bytes; false with the
// reason in `error` (a FIFO, a device, a directory, a larger file).
bool ReadRegularFile(const std::string& path, size_t limit, std::string* text, std::string* error);

// Reads exactly `size` bytes from the descriptor's position; false at an
// error or an early end.
bool ReadAll(int fd, void* data, size_t size);

// Writes all `size` bytes at the descriptor's position; false with errno
// set when the file refused some of them.
bool WriteAll(int fd, const void* data, size_t size);
// The same at `offset`, the descriptor's position left as it was.
bool WriteAllAt(int fd, const void* data, size_t size, off_t offset);

// Replaces the file at `target` whole: the bytes go to a new file beside it
// (a unique short name, so a target whose own name is as long as the system
// allows still gets one), which takes `permissions`, is flushed to the disk
// and renamed over the target.  False with what failed in `problem`
// ("cannot make a new file beside it: ...", "cannot write it: ...", "cannot
// flush it to the disk: ...", "cannot put the new file in its place: ..."),
// the new file removed.
bool ReplaceFileWhole(const std::string& target, const void* data, size_t size,
                      unsigned permissions, std::string* problem);

}  // namespace sim
