// A file the host writes for the user (the screen log, the result file):
// checked before the run without being touched, opened once the run can
// start, every write checked.
#pragma once

#include <string>

namespace host {

// Thrown from the machine's hooks when an output file refuses a write: the
// run stops, and the reason (naming the variable and the file) is shown.
struct OutputFailed {
    std::string reason;
};

class OutputFile {
public:
    enum class Mode { Append, Replace };

    OutputFile() = default;
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether the file `variable` names could be opened: a regular file,
    // or a new name in an existing folder.  Creates and changes nothing;
    // false with one line naming the variable, the file and the problem.
    static bool Check(const char* variable, const std::string& path, std::string* error);

    // Opens (creating it when missing; Replace empties it); false with the
    // line in `error`.
    bool Open(const char* variable, const std::string& path, Mode mode, std::string* error);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all of `text`; false with the line in `error`.
    bool Write(const std::string& text, std::string* error);
    // False with the line in `error` when the last of the file could not be
    // written.
    bool Close(std::string* error = nullptr);

private:
    std::string Problem(const std::string& what) const;

    int fd_ = -1;
    const char* variable_ = "";
    std::string path_;
};

}  // namespace host
