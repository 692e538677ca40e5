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
#include <cstdio>
#include <string>

namespace host {

// One screen entry of the log, lines ended by '\n'.  `textMemory` holds the
// 80 x 25 (character, attribute) cells.
std::string FormatScreen(const uint8_t* textMemory, int number, const char* reason);

class ScreenLog {
public:
    ScreenLog() = default;
    ~ScreenLog();
    ScreenLog(const ScreenLog&) = delete;
    ScreenLog& operator=(const ScreenLog&) = delete;

    // Opens `path` for appending; false with the reason in `error`.
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return file_ != nullptr; }

    // Appends the next screen (numbered from 1) and flushes it, so the log
    // is complete up to the last wait even if the run is killed there.
    void Write(const uint8_t* textMemory, const char* reason);

private:
    std::FILE* file_ = nullptr;
    int count_ = 0;
};

constexpr const char* kWaitingForKey = "waiting for key";
constexpr const char* kAtExit = "exit";

}  // namespace host
