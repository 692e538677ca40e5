#include "platform/pc/end_screen.h"

#include <cstdarg>

#include "platform/console.h"
#include "platform/format.h"
#include "platform/pc/ports.h"
#include "platform/pc/serial.h"

namespace pc {
namespace {

constexpr uint8_t kBoxAttribute = 0x1F;  // bright white on blue
constexpr int kBoxLeft = 5;
constexpr int kBoxRight = 76;
constexpr int kBoxTop = 19;
constexpr int kStatusRow = kBoxTop + 1;
constexpr int kMeaningRow = kBoxTop + 2;
constexpr int kRestartRow = kBoxTop + 4;
constexpr int kBoxBottom = kBoxTop + 5;
constexpr int kTextColumn = kBoxLeft + 2;
constexpr int kTextWidth = kBoxRight - kTextColumn - 1;

// Code page 437's double frame.
constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;

constexpr uint16_t kKeyboardCommand = 0x64;
constexpr uint8_t kPulseResetLine = 0xFE;
// The keyboard controller pulls the reset line within microseconds; this is
// ample before the fallback.
constexpr uint32_t kResetWaitMs = 100;

void DrawBox() {
    for (int row = kBoxTop; row <= kBoxBottom; ++row) {
        for (int column = kBoxLeft; column <= kBoxRight; ++column) {
            uint8_t cell = ' ';
            const bool edgeRow = row == kBoxTop || row == kBoxBottom;
            if (column == kBoxLeft) {
                cell = row == kBoxTop ? kTopLeft : row == kBoxBottom ? kBottomLeft : kVertical;
            } else if (column == kBoxRight) {
                cell = row == kBoxTop ? kTopRight : row == kBoxBottom ? kBottomRight : kVertical;
            } else if (edgeRow) {
                cell = kHorizontal;
            }
            platform::console::PokeCell(column, row, cell, kBoxAttribute);
        }
    }
}

// One line of the box, cut to its width and padded with blanks; with
// `mirrored` also on COM1, where a serial console (or a test) reads it.
void BoxLine(bool mirrored, int row, const char* format, ...) {
    char text[platform::kScreenColumns + 1];
    va_list args;
    va_start(args, format);
    const int length = platform::FormatV(text, sizeof text, format, args);
    va_end(args);
    for (int i = 0; i < kTextWidth; ++i) {
        const uint8_t cell = i < length ? static_cast<uint8_t>(text[i]) : ' ';
        platform::console::PokeCell(kTextColumn + i, row, cell, kBoxAttribute);
    }
    if (mirrored) serial::Line("end screen %02d %s", row, text);
}

[[noreturn]] void Restart(const Keyboard& keyboard, Clock& clock) {
    serial::Line("restarting");
    if (keyboard.Present()) {
        Outb(kKeyboardCommand, kPulseResetLine);
        clock.DelayMs(kResetWaitMs);
    }
    // No controller, or it did not reset the PC: a triple fault does, on
    // every processor (no interrupt table, then an interrupt).
    const struct [[gnu::packed]] {
        uint16_t limit;
        uint32_t base;
    } none = {0, 0};
    asm volatile("cli; lidt %0; int3" : : "m"(none));
    HaltForever();
}

}  // namespace

void ShowEndScreenAndRestart(int status, const char* meaning, Keyboard& keyboard, Clock& clock) {
    // Keys typed during the run are not an answer to this screen.
    keyboard.Discard();
    platform::console::HideCursor();
    DrawBox();
    BoxLine(true, kStatusRow, "TALQ ended with exit status %d (%02Xh).", status, status);
    BoxLine(true, kMeaningRow, "%s", meaning);
    if (!keyboard.Present()) {
        BoxLine(true, kRestartRow, "The PC restarts now.");
        Restart(keyboard, clock);
    }
    const uint32_t start = clock.Ticks();
    uint32_t shownSeconds = kEndScreenSeconds + 1;
    for (;;) {
        platform::KeyStroke key;
        if (keyboard.Take(&key)) break;
        // Ticks since the start, across midnight; 18.2 a second.
        const uint32_t elapsed =
            (clock.Ticks() + platform::kTicksPerDay - start) % platform::kTicksPerDay;
        const uint32_t seconds = elapsed * 10 / 182;
        if (seconds >= kEndScreenSeconds) break;
        if (kEndScreenSeconds - seconds != shownSeconds) {
            // COM1 gets the first line: the screen waits for a key from then on.
            BoxLine(shownSeconds > kEndScreenSeconds, kRestartRow,
                    "Press any key to restart the PC (it restarts in %u s).",
                    static_cast<unsigned>(kEndScreenSeconds - seconds));
            shownSeconds = kEndScreenSeconds - seconds;
        }
    }
    Restart(keyboard, clock);
}

}  // namespace pc
