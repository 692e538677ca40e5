#include "platform/pc/pc_backend.h"

#include "platform/console.h"
#include "platform/pc/cpu.h"
#include "platform/pc/end_screen.h"
#include "platform/pc/ports.h"
#include "platform/pc/serial.h"

namespace pc {
namespace {

constexpr uintptr_t kTextMemoryAddress = 0xB8000;

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;
constexpr uint8_t kCursorHidden = 0x20;
constexpr uint8_t kCursorLineMask = 0x1F;
// Callers give cursor lines for an 8-line character cell; the VGA cell has
// 16 lines, so the video BIOS scales them ("cursor emulation"): lines from
// the bottom keep their distance to the cell's bottom (14 for 7).
constexpr uint8_t kCgaCellLines = 8;
constexpr uint8_t kCgaBottomOffset = 7;

// QEMU's isa-debug-exit device: the status written here ends the emulator.
// On a real PC the port is unused and the write goes nowhere.
constexpr uint16_t kDebugExitPort = 0xF4;

// The other 80-column text modes a program may ask for.
constexpr uint8_t kVideoModeGreyText80 = 2;
constexpr uint8_t kVideoModeMonoText80 = 7;

struct ExitStatusScreen {
    ExitMeaning meaning = nullptr;
    int argc = 0;
    char* const* argv = nullptr;
};
ExitStatusScreen exitStatusScreen;

// PCI configuration mechanism 1: its address register holds what is
// written to it; on a board without PCI the port floats.
constexpr uint16_t kPciConfigAddress = 0xCF8;
constexpr uint32_t kPciConfigEnable = 0x80000000;

bool HasPci() {
    const uint32_t saved = Inl(kPciConfigAddress);
    Outl(kPciConfigAddress, kPciConfigEnable);
    const bool present = Inl(kPciConfigAddress) == kPciConfigEnable;
    Outl(kPciConfigAddress, saved);
    return present;
}

uint8_t EmulatedLine(uint8_t line) {
    if (line >= kCgaCellLines) return line;
    return line >= kCgaCellLines / 2 ? static_cast<uint8_t>(line + kCgaBottomOffset)
                                     : static_cast<uint8_t>(line * 2);
}

void Crtc(uint8_t index, uint8_t value) {
    Outb(kCrtcIndex, index);
    Outb(kCrtcData, value);
}

}  // namespace

PcBackend::PcBackend(void* heapArea, size_t heapBytes) : heap_(heapArea, heapBytes) {}

void PcBackend::Init() {
    keyboard_.Init();
    // An ISA-era controller (a 486 board's) has a 16-bit data port: a 32-bit
    // access there is split by the bus into two at the data port and the
    // next register.  Two 16-bit transfers move the same bytes anywhere.
    wideDataPort_ = HasPci();
    serial::Line("data port %s", wideDataPort_ ? "32 bits (PCI)" : "16 bits (no PCI)");
    cpu::Detect();
    clock_.Init();
    if (clock_.UsesTimeStampCounter()) {
        serial::Line("clock %u cycles/ms", static_cast<unsigned>(clock_.CyclesPerMs()));
    } else {
        serial::Line("clock PIT interrupt (%s)",
                     cpu::HasCpuid() ? "no time-stamp counter" : "no CPUID");
    }
}

uint8_t PcBackend::InByte(uint16_t port) { return Inb(port); }
void PcBackend::OutByte(uint16_t port, uint8_t value) { Outb(port, value); }
uint16_t PcBackend::InWord(uint16_t port) { return Inw(port); }
void PcBackend::OutWord(uint16_t port, uint16_t value) { Outw(port, value); }
void PcBackend::InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    if (wideDataPort_) {
        InsDwords(port, dest, count);
    } else {
        InsWords(port, reinterpret_cast<uint16_t*>(dest), count * 2);
    }
}
void PcBackend::OutDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    if (wideDataPort_) {
        OutsDwords(port, src, count);
    } else {
        OutsWords(port, reinterpret_cast<const uint16_t*>(src), count * 2);
    }
}

platform::KeyStroke PcBackend::KeyRead() {
    platform::KeyStroke key;
    if (!keyboard_.Take(&key)) {
        // Tests send the next key only after this line: keys sent before
        // the program polls could overrun the emulator's small queue.
        serial::Line("waiting for key %u", static_cast<unsigned>(++keyWaits_));
        while (!keyboard_.Take(&key)) {
        }
    }
    serial::Line("key %02X %02X", key.charCode, key.scanCode);
    return key;
}

platform::BcdDate PcBackend::RtcDate() { return Clock::ReadDate(); }
platform::BcdTime PcBackend::RtcTime() { return Clock::ReadTime(); }
void PcBackend::DelayMs(uint32_t milliseconds) { clock_.DelayMs(milliseconds); }

uint8_t PcBackend::GetVideoMode() { return videoMode_; }

// The machine stays in colour text mode 3; the text modes the program may
// ask for look the same on a colour screen, so only the number is kept.
void PcBackend::SetVideoMode(uint8_t mode) {
    if (mode == kVideoModeGreyText80 || mode == kTextMode || mode == kVideoModeMonoText80) {
        videoMode_ = mode;
    }
}

void PcBackend::SetCursorShape(uint8_t startLine, uint8_t endLine) {
    const uint8_t hidden = startLine & kCursorHidden;
    Crtc(kCrtcCursorStart, hidden | EmulatedLine(startLine & kCursorLineMask));
    Crtc(kCrtcCursorEnd, EmulatedLine(endLine & kCursorLineMask));
}

void PcBackend::SetCursorPosition(int column, int row) {
    const uint16_t offset =
        static_cast<uint16_t>((row - 1) * platform::kScreenColumns + (column - 1));
    Crtc(kCrtcCursorHigh, static_cast<uint8_t>(offset >> 8));
    Crtc(kCrtcCursorLow, static_cast<uint8_t>(offset));
}

uint8_t* PcBackend::TextMemory() { return reinterpret_cast<uint8_t*>(kTextMemoryAddress); }

void PcBackend::DosVersion(uint8_t* major, uint8_t* minor) {
    *major = kDosMajor;
    *minor = kDosMinor;
}

uint8_t PcBackend::WindowsCheck() { return 0; }  // nothing runs beside the program

void PcBackend::StandardOutput(const char* text, size_t length) {
    platform::console::Teletype(text, length);
    serial::Write(text, length);
}

void* PcBackend::Allocate(size_t bytes) { return heap_.Allocate(bytes); }
void PcBackend::Release(void* block) { heap_.Release(block); }

void ShowExitStatusOnScreen(ExitMeaning meaning, int argc, char* const* argv) {
    exitStatusScreen = {meaning, argc, argv};
}

// The status and the program's last screen go to COM1 first, the screen row
// by row as hex (character, attribute pairs), so that they can be read on a
// serial log of a real PC; then the status to the debug-exit port, where
// QEMU's runs end.  Only a PC that goes on (a real one) gets the kernel's
// screen with the status; the program's screen on COM1 is the program's own.
void PcBackend::Exit(int status) {
    RunExitHandlers();
    serial::Line("exit status %d", status);
    DumpScreen();
    if (exitStatusScreen.meaning == nullptr) {
        serial::Line("halted");
        Outl(kDebugExitPort, static_cast<uint32_t>(status));
        HaltForever();
    }
    Outl(kDebugExitPort, static_cast<uint32_t>(status));
    ShowEndScreenAndRestart(
        status, exitStatusScreen.meaning(status, exitStatusScreen.argc, exitStatusScreen.argv),
        keyboard_, clock_);
}

void PcBackend::DumpScreen() {
    constexpr int kRowBytes = platform::kScreenColumns * 2;
    const char* digits = "0123456789ABCDEF";
    const uint8_t* cells = TextMemory();
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        char hex[kRowBytes * 2 + 1];
        for (int i = 0; i < kRowBytes; ++i) {
            const uint8_t byte = cells[(row - 1) * kRowBytes + i];
            hex[2 * i] = digits[byte >> 4];
            hex[2 * i + 1] = digits[byte & 0x0F];
        }
        hex[kRowBytes * 2] = '\0';
        serial::Line("screen %02d %s", row, hex);
    }
}

}  // namespace pc
