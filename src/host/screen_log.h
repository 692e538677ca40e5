// The screen log (TALQ_SCREEN_LOG): a plain-text picture of the 80 x 25
// screen appended each time the program waits for a keystroke and once at
// exit, so a scripted run can be read back screen by screen.
//
//   --- screen N (waiting for key) ---      or  --- screen N (exit) ---
//   25 lines of 80 characters, code page 437 shown as UTF-8
//   --- attributes ---
//   25 lines of 160 uppercase hex digits, the attribute bytes row by row
#pragma once

#include <cstdint>
#include <string>

#include "host/output_file.h"

namespace host {

// One screen entry of the log, lines ended by '\n'.  `textMemory` holds the
// 80 x 25 (character, attribute) cells.
std::string FormatScreen(const uint8_t* textMemory, int number, const char* reason);

constexpr const char* kScreenLogVariable = "TALQ_SCREEN_LOG";

class ScreenLog {
public:
    // Opens `path` for appending; false with one line naming the file and
    // the reason in `error`.
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return file_.IsOpen(); }

    // Appends the next screen (numbered from 1) straight to the file, so the
    // log is complete up to the last wait even if the run is killed there.
    // False with the reason in `error` when the file refused it.
    bool Write(const uint8_t* textMemory, const char* reason, std::string* error);

private:
    OutputFile file_;
    int count_ = 0;
};

constexpr const char* kWaitingForKey = "waiting for key";
constexpr const char* kAtExit = "exit";

}  // namespace host
