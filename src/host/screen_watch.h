// What the screen tells about the tested drives: the rows of the
// configuration list (and of the summary of the unattended run) with their
// status word and error code, and the title of the outcome dialog shown
// after a test.  Read from text memory each time the program waits for a
// key, as a person at the screen would read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/port_watch.h"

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
    void Look(const uint8_t* textMemory, const PortWatch& ports);
    // What was seen after the drive's last test command; rows and dialogs of
    // an earlier test of the drive do not count.
    const ShownRow* CurrentRow(int position, const PortWatch& ports) const;
    const ShownDialog* CurrentDialog(int position, const PortWatch& ports) const;

private:
    void ReadRows(const std::string& line, const PortWatch& ports);
    void ReadDialog(const std::string& screen, const PortWatch& ports);

    std::array<ShownRow, 4> rows_{};
    std::array<ShownDialog, 4> dialogs_{};
};

// The row text of one position as shown ("  Drive 0: ..."): the status word
// and the code after it.  False for rows that name no tested drive.
bool ParseDriveRow(const std::string& rest, ShownRow* row);

}  // namespace host
