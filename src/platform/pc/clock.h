// Time without the BIOS: the 18.2 Hz tick counter from the processor's
// time-stamp counter, calibrated against the PIT at start, and the date and
// time from the CMOS real-time clock.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

class Clock {
public:
    // Measures the time-stamp counter's rate against PIT channel 0 (about
    // 50 ms) and starts the tick counter at the RTC's time of day, as the
    // BIOS counter would stand.
    void Init();
    // BIOS ticks since midnight.  The time-stamp counter runs on however
    // long nobody reads it, so no time is lost between two readings, and a
    // reading costs no port access.
    uint32_t Ticks();
    void DelayMs(uint32_t milliseconds);
    // The measured rate, for the boot report.
    uint32_t CyclesPerMs() const { return static_cast<uint32_t>(cyclesPerMs_); }

    static platform::BcdDate ReadDate();
    static platform::BcdTime ReadTime();

private:
    void Calibrate();

    uint64_t startCycles_ = 0;
    uint64_t startTicks_ = 0;
    uint64_t cyclesPerTick_ = 1;
    uint64_t cyclesPerMs_ = 1;
};

}  // namespace pc
