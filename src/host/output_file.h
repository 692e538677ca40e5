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

// The name that stands for standard output where a whole file is written.
constexpr const char* kStandardOutput = "-";

class OutputFile {
public:
    // Append: every write goes to the end of the file.  Whole: the file is
    // emptied when opened, and what is written replaces it at Close() in one
    // rename (a reader, or another run writing the same name, never sees a
    // part of it); kStandardOutput writes to standard output instead.
    enum class Mode { Append, Whole };

    OutputFile() = default;
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether the file `variable` names could be opened: a regular file,
    // or a new name in an existing folder.  Creates and changes nothing;
    // false with one line naming the variable, the file and the problem.
    static bool Check(const char* variable, const std::string& path, std::string* error);

    // Opens (creating it when missing; Whole empties it); false with the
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
    bool ToStandardOutput() const { return mode_ == Mode::Whole && path_ == kStandardOutput; }
    bool ReplaceWhole(std::string* error);

    int fd_ = -1;
    const char* variable_ = "";
    std::string path_;
    Mode mode_ = Mode::Append;
    std::string target_;           // Whole: the file the name leads to, links followed
    std::string pending_;          // Whole: what replaces it
    unsigned permissions_ = 0644;  // Whole: the target's, kept
};

}  // namespace host
