#include "host/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/machine/file_checks.h"

namespace host {
namespace {

std::string Line(const char* variable, const std::string& path, const std::string& problem) {
    return std::string(variable) + ": " + sim::NameForMessage(path) + ": " + problem;
}

}  // namespace

bool OutputFile::Check(const char* variable, const std::string& path, std::string* error) {
    const std::string problem = sim::WhyNotAFile(path);
    if (problem.empty()) return true;
    *error = Line(variable, path, problem);
    return false;
}

bool OutputFile::Open(const char* variable, const std::string& path, Mode mode, std::string* error) {
    Close();
    variable_ = variable;
    path_ = path;
    const int flags = O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : 0);
    std::string problem;
    fd_ = sim::OpenRegularFile(path, flags, &problem);
    if (fd_ < 0) {
        *error = Problem("cannot open it: " + problem);
        return false;
    }
    // Emptied only now that it is known to be a regular file.
    if (mode == Mode::Replace && ::ftruncate(fd_, 0) != 0) {
        *error = Problem(std::string("cannot empty it: ") + std::strerror(errno));
        Close();
        return false;
    }
    return true;
}

bool OutputFile::Write(const std::string& text, std::string* error) {
    if (fd_ < 0) return true;
    if (sim::WriteAll(fd_, text.data(), text.size())) return true;
    *error = Problem(std::string("cannot write it: ") + std::strerror(errno));
    return false;
}

bool OutputFile::Close(std::string* error) {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed && error != nullptr) *error = Problem(std::string("cannot write it: ") + std::strerror(errno));
    return closed;
}

std::string OutputFile::Problem(const std::string& what) const { return Line(variable_, path_, what); }

}  // namespace host
