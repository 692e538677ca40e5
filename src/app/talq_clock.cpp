// Reading the real-time clock into the clock slots, and BCD conversion.
#include "app/talq.h"
#include "platform/platform.h"

void CTalq::ReadClock(int slot) {
    if (slot < 0 || slot >= kClockSlots) return;
    // The BIOS carry flag is not examined: a stopped clock yields whatever
    // the BIOS returns.
    const platform::BcdDate date = platform::Machine().RtcDate();
    clockDate[slot].day = date.day;
    clockDate[slot].month = date.month;
    clockDate[slot].year = static_cast<uint16_t>(date.century * 256 + date.year);
    const platform::BcdTime time = platform::Machine().RtcTime();
    clockTime[slot].hours = time.hours;
    clockTime[slot].minutes = time.minutes;
    clockTime[slot].seconds = time.seconds;
}

uint16_t CTalq::FromBcd(uint8_t value) {
    constexpr uint8_t kLowNibble = 0x0F;
    return static_cast<uint16_t>((value >> 4) * 10 + (value & kLowNibble));
}
