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

    bool usesTsc_ = false;

    uint64_t startCycles_ = 0;
    uint64_t startTicks_ = 0;
    uint64_t cyclesPerTick_ = 1;
    uint64_t cyclesPerMs_ = 1;
};

}  // namespace pc
