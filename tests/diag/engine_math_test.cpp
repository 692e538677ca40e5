// The arithmetic every progress and estimate rule of the tests rests on: the
// megabyte value, the random LBAs, the calendar seconds and the estimate of
// the COMPREHENSIVE TEST's minutes.  Expected values were worked out
// independently (exact rational arithmetic for the megabytes, the generator
// run by hand), not by the code under test.
#include <gtest/gtest.h>

#include <memory>

#include "app/talq.h"
#include "diag/megabytes.h"
#include "diag/random_lba.h"

namespace {

struct MegabyteCase {
    uint32_t sectors;
    uint32_t megabytes;
};

TEST(Megabytes, SinglePrecisionConstantInExtendedPrecision) {
    const MegabyteCase cases[] = {
        {0, 0},
        {1953125, 999},   // exactly 1000 MB in decimal, one lower by the constant
        {1953126, 1000},
        {307200, 157},    // the outer area
        {102400, 52},     // the inner area
        {781250, 399},    // exactly 400: one lower
        {8789063, 4500},  // the first sector count reaching 4500
        {8789062, 4499},
        {40000000, 20479},
        {0x0FFFFFFF, 137438},  // the largest 28-bit capacity
    };
    for (const MegabyteCase& c : cases) {
        EXPECT_EQ(diag::MegabytesOf(c.sectors), c.megabytes) << c.sectors << " sectors";
    }
}

// The value changes only where the product crosses a whole megabyte: at each
// such count and the one before it, it is the single-precision constant
// times the count in extended precision, truncated.  (All 2^32 counts were
// compared once, off line, with the same result.)
TEST(Megabytes, EqualsTheExtendedPrecisionProductWhereverItSteps) {
    const auto extended = [](uint32_t sectors) {
        return static_cast<uint32_t>(static_cast<long double>(0.000512f) * sectors);
    };
    const uint32_t last = extended(UINT32_MAX);
    uint32_t first = 0;  // the first count reaching `mb` megabytes
    for (uint32_t mb = 1; mb <= last; ++mb) {
        first += 1953;  // a megabyte is 1953.125 sectors: near the next step
        while (extended(first - 1) >= mb) --first;
        while (extended(first) < mb) ++first;
        ASSERT_EQ(diag::MegabytesOf(first), mb) << first << " sectors";
        ASSERT_EQ(diag::MegabytesOf(first - 1), mb - 1) << first - 1 << " sectors";
    }
    EXPECT_EQ(diag::MegabytesOf(UINT32_MAX), last);
}

TEST(RandomLba, FirstDrawsOfAFreshState) {
    uint32_t state = 1;
    const uint16_t expected[] = {346, 130, 10982, 1090, 11656, 7117};
    for (uint16_t value : expected) EXPECT_EQ(diag::NextRandom(&state), value);
}

// h, m and l are drawn in this order and the sum taken modulo T, so the first
// LBAs of a run are fixed for a given capacity.
TEST(RandomLba, FirstLbasForAGivenCapacity) {
    struct Case {
        uint32_t total;
        uint32_t lbas[5];
    } cases[] = {
        {40000000, {7805670, 36538573, 26191780, 22968542, 16188732}},
        {1000000, {805670, 538573, 191780, 968542, 188732}},
    };
    for (const Case& c : cases) {
        uint32_t state = 1;
        for (uint32_t lba : c.lbas) EXPECT_EQ(diag::RandomLba(&state, c.total), lba) << c.total;
    }
}

// Near the end of a small drive many LBAs fall into the margin and are
// clamped to T - 64; none may lie above it, so every 64-sector read fits.
TEST(RandomLba, NeverAboveTheEndMargin) {
    for (uint32_t total : {65u, 100u, 1000u, 307200u}) {
        uint32_t state = 1;
        int clamped = 0;
        for (int i = 0; i < 2000; ++i) {
            uint32_t lba = diag::RandomLba(&state, total);
            ASSERT_LE(lba, total - 64) << "T " << total << " draw " << i;
            if (lba == total - 64) ++clamped;
        }
        if (total <= 1000) {
            EXPECT_GT(clamped, 0) << "T " << total << " never reached the margin";
        }
    }
}

// Three numbers are drawn whatever the capacity, so the sequence goes on
// the same way; a drive without room for the margin reads from sector 0.
TEST(RandomLba, DrivesWithoutRoomForTheMarginReadFromSectorZero) {
    uint32_t afterThreeDraws = 1;
    for (int i = 0; i < 3; ++i) diag::NextRandom(&afterThreeDraws);
    for (uint32_t total : {0u, 1u, 64u}) {
        uint32_t state = 1;
        EXPECT_EQ(diag::RandomLba(&state, total), 0u) << total;
        EXPECT_EQ(state, afterThreeDraws) << total;
    }
}

class ClockArithmetic : public ::testing::Test {
protected:
    void SetSlot(int slot, uint16_t year, uint8_t month, uint8_t day, uint8_t hours,
                 uint8_t minutes, uint8_t seconds) {
        app->clockDate[slot] = {day, month, year};
        app->clockTime[slot] = {hours, minutes, seconds};
    }
    std::unique_ptr<CTalq> app = std::make_unique<CTalq>();
};

TEST_F(ClockArithmetic, DifferencesOfCalendarSeconds) {
    struct Case {
        const char* name;
        uint16_t year0;
        uint8_t month0, day0, h0, m0, s0;
        uint16_t year1;
        uint8_t month1, day1, h1, m1, s1;
        int32_t seconds;
    } cases[] = {
        {"same minute", 0x2026, 0x12, 0x16, 0x09, 0x00, 0x00, 0x2026, 0x12, 0x16, 0x09, 0x00, 0x59,
         59},
        {"BCD digits", 0x2026, 0x12, 0x16, 0x09, 0x19, 0x59, 0x2026, 0x12, 0x16, 0x10, 0x20, 0x00,
         3601},
        {"over midnight", 0x2026, 0x12, 0x16, 0x23, 0x59, 0x50, 0x2026, 0x12, 0x17, 0x00, 0x00, 0x10,
         20},
        {"end of February in a leap year", 0x2028, 0x02, 0x28, 0x23, 0x59, 0x59, 0x2028, 0x02, 0x29,
         0x00, 0x00, 0x00, 1},
        {"over New Year", 0x2026, 0x12, 0x31, 0x23, 0x59, 0x30, 0x2027, 0x01, 0x01, 0x00, 0x00,
         0x30, 60},
        {"over a century", 0x1999, 0x12, 0x31, 0x23, 0x59, 0x59, 0x2000, 0x01, 0x01, 0x00, 0x00,
         0x00, 1},
    };
    for (const Case& c : cases) {
        SetSlot(0, c.year0, c.month0, c.day0, c.h0, c.m0, c.s0);
        SetSlot(1, c.year1, c.month1, c.day1, c.h1, c.m1, c.s1);
        EXPECT_EQ(app->ClockToSeconds(1) - app->ClockToSeconds(0), c.seconds) << c.name;
    }
}

TEST_F(ClockArithmetic, SlotsOutsideTheThreeGiveZero) {
    SetSlot(2, 0x2026, 0x12, 0x16, 0x09, 0x00, 0x00);
    EXPECT_NE(app->ClockToSeconds(2), 0);
    EXPECT_EQ(app->ClockToSeconds(3), 0);
    EXPECT_EQ(app->ClockToSeconds(-1), 0);
}

// compMinutes = megabytes x seconds / 150 / 60, half a minute or more counted
// whole, plus one.
TEST_F(ClockArithmetic, ComprehensiveMinutesFromTheOuterScan) {
    struct Case {
        uint32_t sectors;
        int32_t seconds;
        uint16_t minutes;
    } cases[] = {
        {40000000, 0, 1},   // a scan shorter than a second
        {40000000, 1, 3},   // 20479 / 9000 = 2.28
        {40000000, 10, 24}, // 22.75 rounds up
        {8789063, 1, 2},    // 4500 / 9000 = 0.5 exactly: counted whole
        {8789062, 1, 1},    // 4499 / 9000 just below one half
        {26367188, 1, 3},   // 1.5
        {17578126, 3, 4},   // 3.0
        {40000000, -86399, 1},  // date and time read across midnight: no negative estimate
    };
    for (const Case& c : cases) {
        app->totalSectors = c.sectors;
        app->EstimateComprehensiveMinutes(c.seconds);
        EXPECT_EQ(app->compMinutes, c.minutes) << c.sectors << " sectors, " << c.seconds << " s";
    }
}

}  // namespace
