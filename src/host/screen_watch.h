// What the screen tells about the tested drives: the rows of the
// configuration list (and of the summary of the unattended run) with their
// status word and error code, the title of the outcome dialog shown after a
// test, and why a position cannot be tested (its row, or the box refusing
// it).  Read from text memory each time the program waits for a
// key, as a person at the screen would read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/command_watch.h"

namespace host {

struct ShownRow {
    bool seen = false;
    std::string status;  // "PASS", "FAIL", "DONE"; empty while the row says N/A
    std::string code;    // code and suffix as shown; empty when none is shown
    uint64_t afterCommand = 0;  // the drive's last test command when it was seen
};

struct ShownDialog {
    std::string title;  // "PASS", "FAIL", "WARNING"; empty when none was seen
    uint64_t afterCommand = 0;
};

class ScreenWatch {
public:
    void Look(const uint8_t* textMemory, const CommandWatch& ports);
    // What was seen after the drive's last test command; rows and dialogs of
    // an earlier test of the drive do not count.
    const ShownRow* CurrentRow(int position, const CommandWatch& ports) const;
    const ShownDialog* CurrentDialog(int position, const CommandWatch& ports) const;
    // "no drive", "other supplier" or "unsupported model" as the position's
    // row or a box about it said last; empty when nothing said it.
    const std::string& Refusal(int position) const { return refusals_[position]; }

private:
    void ReadRows(const std::string& line, const CommandWatch& ports);
    void ReadDialog(const std::string& screen, const CommandWatch& ports);
    void ReadRefusalBox(const std::string& screen, const CommandWatch& ports);

    std::array<ShownRow, 4> rows_{};
    std::array<ShownDialog, 4> dialogs_{};
    std::array<std::string, 4> refusals_{};
};

// The row text of one position as shown ("  Drive 0: ..."): the status word
// and the code after it.  False for rows that name no tested drive.
bool ParseDriveRow(const std::string& rest, ShownRow* row);

}  // namespace host
