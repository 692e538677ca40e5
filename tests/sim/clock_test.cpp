// The machine clock in virtual time, alone and kept up with the wall clock
// (a machine with a real drive).
#include "sim/pc/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

}  // namespace
