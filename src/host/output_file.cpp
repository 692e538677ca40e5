/*
 * Writes the user's output files in two ways. Append sends each text straight to the descriptor;
 * Whole gathers it in pending_ and replaces the target with it at Close(), except that standard
 * output is written directly. Open() must come before Write(), which without a descriptor drops
 * the text and reports success. Failures come back as one line made of the variable, the path and
 * the problem.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/core/file_checks.h"

namespace host {
namespace {

std::string Line(const char* variable, const std::string& path, const std::string& problem) {
    return std::string(variable) + ": " + sim::NameForMessage(path) + ": " + problem;
}

}  // namespace

bool OutputFile::Check(const char* variable, const std::string& path, std::string* error) {
    if (path == kStandardOutput && std::string(variable) == "TALQ_RESULT") return true;
    const std::string problem = sim::WhyNotAFile(path);
    if (problem.empty()) return true;
    *error = Line(variable, path, problem);
    return false;
}

bool OutputFile::Open(const char* variable, const std::string& path, Mode mode, std::string* error) {
    // An earlier file is finished here, while path_, mode_ and pending_ still belong to it.
    Close();
    variable_ = variable;
    path_ = path;
    mode_ = mode;
    pending_.clear();
    if (ToStandardOutput()) {
        fd_ = STDOUT_FILENO;
        return true;
    }
    const int flags = O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : 0);
    std::string problem;
    fd_ = sim::OpenRegularFile(path, flags, &problem);
    if (fd_ < 0) {
        *error = Problem("cannot open it: " + problem);
        return false;
    }
    // Emptied only now that it is known to be a regular file.
    if (mode == Mode::Whole && ::ftruncate(fd_, 0) != 0) {
        *error = Problem(std::string("cannot empty it: ") + std::strerror(errno));
        Close();
        return false;
    }
    if (mode == Mode::Whole) {
        struct stat info {};
        // Keeps the permission bits, set-id and sticky included, for the file that takes this
        // one's place.
        if (::fstat(fd_, &info) == 0) permissions_ = info.st_mode & 07777;
        // The rename replaces the file a link leads to, not the link.
        char* resolved = ::realpath(path.c_str(), nullptr);
        target_ = resolved != nullptr ? resolved : path;
        std::free(resolved);
    }
    return true;
}

bool OutputFile::Write(const std::string& text, std::string* error) {
    if (fd_ < 0) return true;
    if (mode_ == Mode::Whole && !ToStandardOutput()) {
        pending_ += text;
        return true;
    }
    if (sim::WriteAll(fd_, text.data(), text.size())) return true;
    *error = Problem(std::string("cannot write it: ") + std::strerror(errno));
    return false;
}

bool OutputFile::Close(std::string* error) {
    if (fd_ < 0) return true;
    if (ToStandardOutput()) {
        // Only the number is forgotten: the descriptor belongs to the process and must stay open
        // for its later output.
        fd_ = -1;
        return true;
    }
    const bool closed = ::close(fd_) == 0;
    // Cleared before any return, so a second Close(), such as the destructor's, does nothing.
    fd_ = -1;
    if (!closed && error != nullptr) *error = Problem(std::string("cannot write it: ") + std::strerror(errno));
    if (!closed || mode_ != Mode::Whole) return closed;
    std::string problem;
    if (ReplaceWhole(&problem)) return true;
    if (error != nullptr) *error = Problem(problem);
    return false;
}

bool OutputFile::ReplaceWhole(std::string* problem) {
    if (sim::ReplaceFileWhole(target_, pending_.data(), pending_.size(), permissions_, problem)) {
        return true;
    }
    *problem = "cannot write it: " + *problem;
    return false;
}

std::string OutputFile::Problem(const std::string& what) const { return Line(variable_, path_, what); }

}  // namespace host
