// The machine interface the system calls: the PC reduced to what TALQ uses.
//
// Everything in app/ ata/ drive/ diag/ ui/ reaches the hardware only through
// this header and console.h.  A backend (the simulated PC, the bare PC) is one
// object derived from Backend, installed at start-up with Install().
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One BIOS keystroke as INT 16h returns it.
struct KeyStroke {
    uint8_t charCode;   // AL: 0 for extended keys (arrows, F-keys)
    uint8_t scanCode;   // AH
};

// RTC date as INT 1Ah AH=04h returns it, every field packed BCD.
struct BcdDate {
    uint8_t century;  // CH
    uint8_t year;     // CL
    uint8_t month;    // DH
    uint8_t day;      // DL
};

// RTC time as INT 1Ah AH=02h returns it, every field packed BCD.
struct BcdTime {
    uint8_t hours;    // CH
    uint8_t minutes;  // CL
    uint8_t seconds;  // DH
};

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTextMemoryBytes = kScreenColumns * kScreenRows * 2;

// BIOS tick counter: 18.2 ticks a second, 1,573,040 ticks from midnight to midnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// State of the text console shared by every backend (console.cpp).
struct ConsoleState {
    uint8_t attribute = 0x07;
    int column = 1;   // 1-based
    int row = 1;      // 1-based
};

class Backend {
public:
    virtual ~Backend() = default;

    // I/O ports.
    virtual uint8_t InByte(uint16_t port) = 0;
    virtual void OutByte(uint16_t port, uint8_t value) = 0;
    virtual uint16_t InWord(uint16_t port) = 0;
    virtual void OutWord(uint16_t port, uint16_t value) = 0;
    // String I/O of `count` 32-bit doublewords at one port (REP INSD / REP OUTSD).
    virtual void InDwords(uint16_t port, uint32_t* dest, uint32_t count) = 0;
    virtual void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) = 0;

    // Keyboard BIOS (INT 16h).  KeyCheck never waits and leaves the key in
    // the buffer; KeyRead waits for a keystroke and removes it.  KeyRead is
    // the place where the machine is idle waiting for the user.
    virtual bool KeyCheck(KeyStroke* next) = 0;
    virtual KeyStroke KeyRead() = 0;

    // Clock BIOS (INT 1Ah).
    virtual uint32_t TickCount() = 0;
    virtual BcdDate RtcDate() = 0;
    virtual BcdTime RtcTime() = 0;
    virtual void DelayMs(uint32_t milliseconds) = 0;

    // Video BIOS (INT 10h).
    virtual uint8_t GetVideoMode() = 0;
    virtual void SetVideoMode(uint8_t mode) = 0;
    // Cursor shape as INT 10h AH=01h takes it: CH start line (bit 5 hides
    // the cursor), CL end line.
    virtual void SetCursorShape(uint8_t startLine, uint8_t endLine) = 0;
    virtual void SetCursorPosition(int column, int row) = 0;  // 1-based
    // Colour text memory at B800:0000: 80 x 25 cells of (character, attribute).
    virtual uint8_t* TextMemory() = 0;

    // DOS (INT 21h) and the multiplex interrupt (INT 2Fh).
    virtual void DosVersion(uint8_t* major, uint8_t* minor) = 0;
    virtual uint8_t WindowsCheck() = 0;  // AL of INT 2Fh AX=1600h
    virtual void StandardOutput(const char* text, size_t length) = 0;
    virtual void* Allocate(size_t bytes) = 0;  // nullptr when memory is short
    virtual void Release(void* block) = 0;
    [[noreturn]] virtual void Exit(int status) = 0;

    ConsoleState console;
};

void Install(Backend* backend);
namespace detail {
extern Backend* installed;
}  // namespace detail
// Inline: every port access and tick read goes through it, and a call that
// is not needed costs most where the code is emulated.
inline Backend& Machine() { return *detail::installed; }
// False once the backend has been taken away (after the run, while static
// objects are destroyed): memory it handed out is gone with it.
bool Installed();

// Short forms for the system code.
inline uint8_t InByte(uint16_t port) { return Machine().InByte(port); }
inline void OutByte(uint16_t port, uint8_t value) { Machine().OutByte(port, value); }
inline uint16_t InWord(uint16_t port) { return Machine().InWord(port); }
inline void OutWord(uint16_t port, uint16_t value) { Machine().OutWord(port, value); }
inline void InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    Machine().InDwords(port, dest, count);
}
inline void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    Machine().OutDwords(port, src, count);
}
inline uint32_t BiosTickCount() { return Machine().TickCount(); }
inline void* DosAllocate(size_t bytes) { return Machine().Allocate(bytes); }
inline void DosRelease(void* block) { Machine().Release(block); }
[[noreturn]] inline void DosExit(int status) {
    Machine().Exit(status);
    // The compiler does not carry [[noreturn]] through the virtual call.
    for (;;) {
    }
}

// printf-style line output to DOS standard output (formatter of format.h).
void DosPrint(const char* format, ...);

}  // namespace platform
