// Time without the BIOS: the 18.2 Hz tick counter from PIT channel 0 and
// the date and time from the CMOS real-time clock.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

class Clock {
public:
    // Programs channel 0 and starts the tick counter at the RTC's time of
    // day, as the BIOS counter would stand.
    void Init();
    // BIOS ticks since midnight.
    uint32_t Ticks();
    void DelayMs(uint32_t milliseconds);

    static platform::BcdDate ReadDate();
    static platform::BcdTime ReadTime();

private:
    // Adds the PIT input clocks counted down since the last poll.  Polls
    // must come at least every 55 ms (one full count); the loops that wait
    // on the clock poll far more often.
    uint64_t Elapsed();

    uint64_t pitClocks_ = 0;
    uint64_t startTicks_ = 0;
    uint16_t lastCount_ = 0;
};

}  // namespace pc
