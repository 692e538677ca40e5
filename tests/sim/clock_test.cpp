// The machine clock in virtual time, alone and kept up with the wall clock
// (a machine with a real drive): events run at their times in order however
// the clock is moved, and the BIOS tick counter is the share of the day gone
// by at every clock time, before and after midnight.
#include "sim/core/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

TEST(Clock, VirtualTimeKeptUpWithTheWallNeverFallsBehindIt) {
    constexpr auto kPause = std::chrono::milliseconds(30);
    sim::Clock plain{0, 0, false};
    sim::Clock kept{0, 0, false};
    kept.KeepUpWithWall();
    std::this_thread::sleep_for(kPause);
    plain.Advance(1);
    kept.Advance(1);
    EXPECT_EQ(plain.Now(), 1u);
    EXPECT_GE(kept.Now(), 30 * sim::kNsPerMs);
    // A delay still costs no wall time: the clock may run ahead of it.
    kept.Advance(3600 * sim::kNsPerSecond);
    EXPECT_GE(kept.Now(), 3600 * sim::kNsPerSecond);
}

using sim::Clock;
using sim::kNsPerSecond;

constexpr uint64_t kDayNs = 86400 * kNsPerSecond;

Clock StartedAt(const char* time) {
    int64_t day = 0;
    uint64_t second = 0;
    EXPECT_TRUE(Clock::ParseStartTime(time, &day, &second)) << time;
    return Clock(day, second, false);
}

// The tick counter as a PC's BIOS keeps it: ticks since midnight.
uint32_t TicksOfDay(uint64_t secondOfDay, uint64_t now) {
    const uint64_t nsOfDay = (secondOfDay * kNsPerSecond + now) % kDayNs;
    return static_cast<uint32_t>(static_cast<unsigned __int128>(nsOfDay) * platform::kTicksPerDay /
                                 kDayNs);
}

TEST(SimClock, TickCountIsTheTicksOfTheDayAtEveryClockTime) {
    struct Start {
        const char* time;
        uint64_t secondOfDay;
    };
    const Start starts[] = {
        {"2026-12-16 00:00:00", 0}, {"2026-12-16 09:30:07", 34207}, {"2026-12-16 23:59:50", 86390}};
    // Steps of odd sizes around the tick's length (about 54.9 ms), so the
    // walk lands before, on and after tick edges, and crosses midnight.
    const uint64_t steps[] = {1, 54925493, 54925494, 7, 27462747, 100000000, 3};
    for (const Start& start : starts) {
        Clock clock = StartedAt(start.time);
        for (int i = 0; i < 600; ++i) {
            ASSERT_EQ(clock.TickCount(), TicksOfDay(start.secondOfDay, clock.Now()))
                << start.time << " + " << clock.Now() << " ns";
            clock.Advance(steps[i % (sizeof steps / sizeof steps[0])]);
        }
    }
}

TEST(SimClock, TickCountChangesExactlyAtATicksFirstNanosecond) {
    Clock clock = StartedAt("2026-12-16 00:00:00");
    for (uint32_t tick = 1; tick < 40; ++tick) {
        // The first nanosecond of the day that belongs to `tick`.
        const uint64_t first = static_cast<uint64_t>(
            (static_cast<unsigned __int128>(tick) * kDayNs + platform::kTicksPerDay - 1) /
            platform::kTicksPerDay);
        clock.AdvanceTo(first - 1);
        EXPECT_EQ(clock.TickCount(), tick - 1);
        clock.AdvanceTo(first);
        EXPECT_EQ(clock.TickCount(), tick);
    }
}

// Events scheduled while others run, and at the time the clock already
// shows, run in order of time; each sees the clock at its own time.
TEST(SimClock, EventsRunInTimeOrderWhetherTheClockSteps) {
    for (const uint64_t step : {uint64_t{1}, uint64_t{7}, uint64_t{100}}) {
        Clock clock = StartedAt("2026-12-16 09:00:00");
        std::vector<std::pair<int, uint64_t>> ran;
        const auto note = [&](int id) { return [&, id] { ran.push_back({id, clock.Now()}); }; };
        clock.Schedule(30, note(3));
        clock.Schedule(10, [&] {
            ran.push_back({1, clock.Now()});
            clock.Schedule(25, note(2));
            clock.Schedule(5, note(0));  // already due: at once
        });
        clock.Schedule(60, note(4));
        while (clock.Now() < 100) clock.Advance(step);
        const std::vector<std::pair<int, uint64_t>> expected{
            {1, 10}, {0, 10}, {2, 25}, {3, 30}, {4, 60}};
        EXPECT_EQ(ran, expected) << "steps of " << step << " ns";
        EXPECT_FALSE(clock.HasEvents());
    }
}

// A repeated event runs every period after the time it last ran, among the
// one-off events in time order, and ends when it throws.
TEST(SimClock, RepeatedEventRunsEveryPeriodUntilItThrows) {
    struct Stop {};
    for (const uint64_t step : {uint64_t{1}, uint64_t{9}, uint64_t{40}}) {
        Clock clock = StartedAt("2026-12-16 09:00:00");
        std::vector<std::pair<int, uint64_t>> ran;
        clock.Advance(3);
        clock.Schedule(25, [&] { ran.push_back({2, clock.Now()}); });
        int runs = 0;
        clock.Repeat(10, [&] {
            ran.push_back({1, clock.Now()});
            if (++runs == 4) throw Stop{};
        });
        EXPECT_THROW(while (clock.Now() < 100) clock.Advance(step), Stop);
        clock.Advance(100);
        const std::vector<std::pair<int, uint64_t>> expected{
            {1, 13}, {1, 23}, {2, 25}, {1, 33}, {1, 43}};
        EXPECT_EQ(ran, expected) << "steps of " << step << " ns";
        EXPECT_FALSE(clock.HasEvents());
    }
}

}  // namespace
