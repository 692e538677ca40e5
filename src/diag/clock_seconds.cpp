// Calendar seconds of a clock slot, for the duration of the outer scan.
#include "app/talq.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 to 2000-01-01, the epoch of ClockToSeconds: it keeps
// the result well inside 32 bits for the dates a PC clock holds.
constexpr int64_t kEpochDays = 10957;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

// The year is converted from BCD as well (century byte and year byte), so a
// test that runs over New Year still measures its true duration.
int32_t CTalq::ClockToSeconds(int slot) {
    if (slot < 0 || slot >= kClockSlots) return 0;
    const ClockDate& date = clockDate[slot];
    const ClockTime& time = clockTime[slot];
    const int64_t year = FromBcd(static_cast<uint8_t>(date.year >> 8)) * 100 +
                         FromBcd(static_cast<uint8_t>(date.year & 0xFF));
    const int64_t days = DaysFromCivil(year, FromBcd(date.month), FromBcd(date.day)) - kEpochDays;
    const int64_t seconds = days * kSecondsPerDay + FromBcd(time.hours) * 3600 +
                            FromBcd(time.minutes) * 60 + FromBcd(time.seconds);
    return static_cast<int32_t>(seconds);
}
