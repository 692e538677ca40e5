// The machine clock.  Virtual time never waits for the wall clock: port
// accesses, polls of a busy device and delays move it.  In real-time mode the
// same clock is paced to the wall clock.  The BIOS tick counter and the RTC
// follow it from a start date and time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/platform.h"

namespace sim {

constexpr uint64_t kNsPerUs = 1000;
constexpr uint64_t kNsPerMs = 1000 * kNsPerUs;
constexpr uint64_t kNsPerSecond = 1000 * kNsPerMs;

class Clock {
public:
    // startTime as "YYYY-MM-DD HH:MM:SS"; false from Parse when malformed.
    static bool ParseStartTime(const std::string& text, int64_t* daysSinceEpoch,
                               uint64_t* secondOfDay);

    Clock(int64_t startDay, uint64_t startSecondOfDay, bool realTime);

    uint64_t Now() const { return now_; }
    bool RealTime() const { return realTime_; }
    void Advance(uint64_t nanoseconds) {
        const uint64_t time = now_ + nanoseconds;
        if (time < quietBefore_) {
            now_ = time;
            return;
        }
        RunEventsTo(time);
    }
    // Runs every event due up to `time` in order, then sets the clock there.
    // Every port access and data word moves the clock: while no event is due
    // and neither real time nor the wall clock moves it, that is one store,
    // done here.
    void AdvanceTo(uint64_t time) {
        if (time < quietBefore_) {
            if (time > now_) now_ = time;
            return;
        }
        RunEventsTo(time);
    }
    // The latest time AdvanceTo reaches without running an event or
    // pacing (Now() when it would do either at once).
    uint64_t QuietUntil() const { return quietBefore_ <= now_ ? now_ : quietBefore_ - 1; }
    // Real time: moves the clock up to the wall clock (idle waiting).
    void CatchUpWithWall();
    // Virtual time that never falls behind the wall clock: a real drive's
    // commands and the host's own work take real time, which the tick
    // counter and the RTC must show; delays still do not wait.
    void KeepUpWithWall() {
        keepsUpWithWall_ = true;
        NoteNextEvent();
    }

    // Runs `action` when the clock reaches `time` (at once if it has).
    void Schedule(uint64_t time, std::function<void()> action);
    // Runs `action` every `period` (more than 0) of machine time from now on,
    // each time `period` after the clock time it last ran at, until it
    // throws.  The event is kept and put back, so a check that runs all the
    // time costs no allocation.
    void Repeat(uint64_t period, std::function<void()> action);
    bool HasEvents() const { return !events_.empty(); }
    uint64_t NextEventTime() const { return events_.begin()->first; }

    // Called in real-time mode at most ~30 times a second of wall time while
    // the clock moves (the front end refreshes the screen and reads keys).
    std::function<void()> onWallRefresh;

    // The BIOS tick counter: a 128-bit division, done again only when the
    // clock has left the tick it was last in (the clock never goes back).
    uint32_t TickCount() const {
        if (now_ >= tickEndNs_) CountTicks();
        return tickCount_;
    }
    platform::BcdDate RtcDate() const;
    platform::BcdTime RtcTime() const;

private:
    void RunEventsTo(uint64_t time);
    void Pace();
    uint64_t WallElapsed() const;
    void NoteNextEvent() {
        quietBefore_ = realTime_ || keepsUpWithWall_ ? 0
                       : events_.empty()             ? UINT64_MAX
                                                     : events_.begin()->first;
    }
    void CountTicks() const;

    uint64_t now_ = 0;
    int64_t startDay_;
    uint64_t startSecond_;
    bool realTime_;
    bool keepsUpWithWall_ = false;
    uint64_t sequence_ = 0;
    struct Event {
        std::function<void()> action;
        uint64_t period = 0;  // 0: runs once
    };
    std::multimap<uint64_t, Event> events_;
    // AdvanceTo a time before this is one store: the first event's time
    // (UINT64_MAX: none), 0 while real time or the wall clock moves the
    // clock.  One comparison on every port access.
    uint64_t quietBefore_ = UINT64_MAX;
    // The tick count of the clock times from when it was counted up to
    // tickEndNs_.
    mutable uint32_t tickCount_ = 0;
    mutable uint64_t tickEndNs_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    std::chrono::steady_clock::time_point lastRefresh_;
};

}  // namespace sim
