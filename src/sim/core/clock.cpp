/*
 * Keeps a nanosecond counter, now_, that moves forward only, and runs queued events in time order
 * as it passes them. The tick count and the RTC are worked out from now_ plus the start day and
 * second. quietBefore_ caches the next event's time for the header's fast path, so a change to
 * events_ has to be followed by NoteNextEvent. In real-time mode each slow-path advance ends in
 * Pace, which sleeps off any lead over the wall clock.
 */
#include "sim/core/clock.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace sim {
namespace {

constexpr uint64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: 1 March has doy 0 and 1 April
    // has (153 * 1 + 2) / 5 = 31.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: day 0 gives 1970-01-01.
void CivilFromDays(int64_t z, int* year, int* month, int* day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*month <= 2));
}

// Holds for 0 to 99: 59 becomes 5 * 16 + 9 = 0x59. RtcDate therefore splits the year into two
// halves.
uint8_t Bcd(int value) { return static_cast<uint8_t>((value / 10) * 16 + value % 10); }

}  // namespace

bool Clock::ParseStartTime(const std::string& text, int64_t* daysSinceEpoch,
                           uint64_t* secondOfDay) {
    int y, mo, d, h, mi, s;
    char tail;
    // Text after the seconds would fill tail and make the count 7, so exactly 6 means nothing
    // follows.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
        6) {
        return false;
    }
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0) {
        return false;
    }
    int checkY, checkM, checkD;
    // An impossible day rolls into a later month and comes back different: 30 February 2024
    // returns as 1 March. This also catches days above 31.
    CivilFromDays(DaysFromCivil(y, mo, d), &checkY, &checkM, &checkD);
    if (checkD != d) return false;  // 31 April and the like
    *daysSinceEpoch = DaysFromCivil(y, mo, d);
    *secondOfDay = static_cast<uint64_t>(h * 3600 + mi * 60 + s);
    return true;
}

Clock::Clock(int64_t startDay, uint64_t startSecondOfDay, bool realTime)
    : startDay_(startDay), startSecond_(startSecondOfDay), realTime_(realTime) {
    // Needed even with no events: in real-time mode it sets quietBefore_ to 0, so every advance
    // reaches Pace.
    NoteNextEvent();
    wallStart_ = std::chrono::steady_clock::now();
    lastRefresh_ = wallStart_;
}

uint64_t Clock::WallElapsed() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now() - wallStart_).count());
}

void Clock::RunEventsTo(uint64_t time) {
    if (keepsUpWithWall_ && !realTime_) time = std::max(time, WallElapsed());
    while (!events_.empty() && events_.begin()->first <= time) {
        auto node = events_.extract(events_.begin());
        // The event is already out of the map, so an action that advances the clock itself sees
        // the right next time and cannot run this event again. If the action throws, the event is
        // gone.
        NoteNextEvent();
        if (node.key() > now_) now_ = node.key();
        node.mapped().action();
        if (node.mapped().period != 0) {
            // Counted from now_, not from the due time, so a late event does not run several times
            // to catch up.
            node.key() = now_ + node.mapped().period;
            events_.insert(std::move(node));
            NoteNextEvent();
        }
    }
    // An action may have moved the clock beyond time already; it must not go back.
    if (time > now_) now_ = time;
    if (realTime_) Pace();
}

void Clock::Schedule(uint64_t time, std::function<void()> action) {
    if (time <= now_) {
        action();
        return;
    }
    events_.emplace(time, Event{std::move(action)});
    NoteNextEvent();
}

void Clock::Repeat(uint64_t period, std::function<void()> action) {
    // The period has to be above 0, since RunEventsTo takes 0 to mean an event that runs once.
    events_.emplace(now_ + period, Event{std::move(action), period});
    NoteNextEvent();
}

void Clock::Pace() {
    using namespace std::chrono;
    constexpr uint64_t kSlackNs = 2 * kNsPerMs;
    auto wallNow = steady_clock::now();
    uint64_t wallElapsed =
        static_cast<uint64_t>(duration_cast<nanoseconds>(wallNow - wallStart_).count());
    // Leads of up to 2 ms are left alone to avoid many tiny sleeps; a 3 ms lead is slept off in
    // full.
    if (now_ > wallElapsed + kSlackNs) {
        std::this_thread::sleep_for(nanoseconds(now_ - wallElapsed));
        wallNow = steady_clock::now();
    }
    if (onWallRefresh && wallNow - lastRefresh_ >= milliseconds(33)) {
        // Set before the callback, so a callback that advances the clock does not at once start
        // another refresh.
        lastRefresh_ = wallNow;
        onWallRefresh();
    }
}

void Clock::CatchUpWithWall() {
    if (!realTime_) return;
    const uint64_t wallElapsed = WallElapsed();
    if (wallElapsed > now_) AdvanceTo(wallElapsed);
}

void Clock::CountTicks() const {
    // Ticks since midnight: 1,573,040 of them in a day.  Tick k covers the
    // nanoseconds of the day from ceil(k x day / ticks) up to the next one's.
    using Wide = unsigned __int128;
    constexpr uint64_t dayNs = kSecondsPerDay * kNsPerSecond;
    const uint64_t nsOfDay = (startSecond_ * kNsPerSecond + now_) % dayNs;
    // The product can reach about 1.4e20, too large for 64 bits. Tick 1 starts at nanosecond
    // 54,925,495 of the day.
    const uint64_t tick = static_cast<uint64_t>(Wide{nsOfDay} * platform::kTicksPerDay / dayNs);
    const auto tickStart = [](uint64_t k) {
        return static_cast<uint64_t>((Wide{k} * dayNs + platform::kTicksPerDay - 1) /
                                     platform::kTicksPerDay);
    };
    tickCount_ = static_cast<uint32_t>(tick);
    // Converted from time of day back to the now_ scale, which TickCount compares against.
    tickEndNs_ = now_ + (std::min(tickStart(tick + 1), dayNs) - nsOfDay);
}

platform::BcdDate Clock::RtcDate() const {
    // Not reduced to one day, so the excess carries into the date: a start at 23:59:59 plus 2
    // seconds gives 86401, one day later, and RtcTime shows 00:00:01.
    const uint64_t seconds = startSecond_ + now_ / kNsPerSecond;
    int year, month, day;
    CivilFromDays(startDay_ + static_cast<int64_t>(seconds / kSecondsPerDay), &year, &month, &day);
    return {Bcd(year / 100), Bcd(year % 100), Bcd(month), Bcd(day)};
}

platform::BcdTime Clock::RtcTime() const {
    const uint64_t second = (startSecond_ + now_ / kNsPerSecond) % kSecondsPerDay;
    return {Bcd(static_cast<int>(second / 3600)), Bcd(static_cast<int>(second / 60 % 60)),
            Bcd(static_cast<int>(second % 60))};
}

}  // namespace sim
