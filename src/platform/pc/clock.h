// Time without the BIOS: the 18.2 Hz tick counter from the processor's
// time-stamp counter, calibrated against the PIT at start, or where there
// is none (a 486) from the PIT's own interrupt; the date and time from the
// CMOS real-time clock.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

class Clock {
public:
    // Measures the time-stamp counter's rate against PIT channel 0 (about
    // 50 ms), or starts the PIT's interrupt where the processor has no
    // counter (cpu::Detect() has run), and starts the tick counter at the
    // RTC's time of day, as the BIOS counter would stand.
    void Init();
    // BIOS ticks since midnight.  Both sources run on however long nobody
    // reads them, so no time is lost between two readings, and a reading
    // costs no port access.
    uint32_t Ticks();
    void DelayMs(uint32_t milliseconds);
    bool UsesTimeStampCounter() const { return usesTsc_; }
    // The measured rate, for the boot report.
    uint32_t CyclesPerMs() const { return static_cast<uint32_t>(cyclesPerMs_); }

    static platform::BcdDate ReadDate();
    static platform::BcdTime ReadTime();

private:
    void Calibrate();
    static void DelayByPit(uint32_t milliseconds);
    // The tick count for `elapsed` ticks since Init(), kept while the count
    // stays the same.
    uint32_t TicksAfter(uint64_t elapsed);

    bool usesTsc_ = false;

    uint64_t startCycles_ = 0;
    uint64_t startTicks_ = 0;
    uint64_t cyclesPerTick_ = 1;
    uint64_t cyclesPerMs_ = 1;

    // The tick the last reading fell in: the counter's cycles where it
    // starts and how many it lasts (0 until the first reading), so a
    // reading within it needs no 64-bit division (a library call on a
    // 32-bit processor, at every status wait).
    uint64_t tickStartCycles_ = 0;
    uint64_t tickLengthCycles_ = 0;
    uint64_t elapsedTicks_ = UINT64_MAX;
    uint32_t ticks_ = 0;
};

}  // namespace pc
