// The bare PC behind the platform interface: the real legacy ports, VGA
// text memory and its CRTC cursor, the 8042 keyboard, the PIT and the RTC
// standing in for the BIOS services, and a fixed set of DOS answers.
#pragma once

#include "platform/pc/clock.h"
#include "platform/pc/fixed_heap.h"
#include "platform/pc/keyboard.h"
#include "platform/platform.h"

namespace pc {

// The DOS version the program is told it runs under.  Any version but the
// one that makes the program switch video modes; 5.00 is a plain DOS of
// the era.
constexpr uint8_t kDosMajor = 5;
constexpr uint8_t kDosMinor = 0;

constexpr uint8_t kTextMode = 3;  // 80 x 25 colour text, as the loaders leave it

class PcBackend final : public platform::Backend {
public:
    PcBackend(void* heapArea, size_t heapBytes);
    void Init();

    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    uint16_t InWord(uint16_t port) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    bool KeyCheck(platform::KeyStroke* next) override { return keyboard_.Peek(next); }
    platform::KeyStroke KeyRead() override;

    uint32_t TickCount() override { return clock_.Ticks(); }
    platform::BcdDate RtcDate() override;
    platform::BcdTime RtcTime() override;
    void DelayMs(uint32_t milliseconds) override;

    uint8_t GetVideoMode() override;
    void SetVideoMode(uint8_t mode) override;
    void SetCursorShape(uint8_t startLine, uint8_t endLine) override;
    void SetCursorPosition(int column, int row) override;
    uint8_t* TextMemory() override;

    void DosVersion(uint8_t* major, uint8_t* minor) override;
    uint8_t WindowsCheck() override;
    void StandardOutput(const char* text, size_t length) override;
    void* Allocate(size_t bytes) override;
    void Release(void* block) override;
    [[noreturn]] void Exit(int status) override;

    FixedHeap& Heap() { return heap_; }

private:
    void DumpScreen();

    Keyboard keyboard_;
    Clock clock_;
    FixedHeap heap_;
    uint8_t videoMode_ = kTextMode;
    uint32_t keyWaits_ = 0;
    // 32-bit transfers at the ATA data port; only on a PCI board, whose IDE
    // controllers take them.
    bool wideDataPort_ = false;
};

// What the program's exit statuses mean.  Where the program names them
// (the TALQ kernel), Exit shows the status on the screen once it is
// reported and restarts the PC; otherwise (the check kernel) it halts.
using ExitMeaning = const char* (*)(int status, int argc, char* const* argv);
void ShowExitStatusOnScreen(ExitMeaning meaning, int argc, char* const* argv);

// Points every processor exception at a report on COM1 and the screen.
void InstallExceptionHandlers();

// Runs the static destructors registered so far, newest first (once).
void RunExitHandlers();

}  // namespace pc
