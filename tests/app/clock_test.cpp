// ReadClock: the RTC's date and time into the three clock slots.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/talq.h"
#include "support/sim_fixture.h"

namespace {

// Checks that ReadClock stores the date and time in the chosen slot alone, and nothing for a slot
// number out of range. Every test boots a simulated machine two seconds before the end of a
// January, so a three-second advance changes every field except the year.
class ReadClockTest : public test::SimFixture {
protected:
    void SetUp() override {
        sim::MachineConfig config;
        config.startTime = "2099-01-31 23:59:58";
        Boot(config);
    }
};

TEST_F(ReadClockTest, SlotsHoldTheBcdDateAndTimeOfTheirOwnRead) {
    app->ReadClock(CTalq::kSlotTestStart);
    machine->GetClock().Advance(3 * sim::kNsPerSecond);  // past midnight
    app->ReadClock(CTalq::kSlotResultLog);

    // Checked only after the second read, which shows that it left this slot alone.
    const ClockDate& startDate = app->clockDate[CTalq::kSlotTestStart];
    const ClockTime& startTime = app->clockTime[CTalq::kSlotTestStart];
    // BCD keeps one decimal digit per nibble: day 31 is 0x31, where plain binary would be 0x1F.
    EXPECT_EQ(startDate.day, 0x31);
    EXPECT_EQ(startDate.month, 0x01);
    EXPECT_EQ(startDate.year, 0x2099);  // century in the high byte
    EXPECT_EQ(startTime.hours, 0x23);
    EXPECT_EQ(startTime.minutes, 0x59);
    EXPECT_EQ(startTime.seconds, 0x58);

    const ClockDate& logDate = app->clockDate[CTalq::kSlotResultLog];
    const ClockTime& logTime = app->clockTime[CTalq::kSlotResultLog];
    EXPECT_EQ(logDate.day, 0x01);
    EXPECT_EQ(logDate.month, 0x02);
    EXPECT_EQ(logDate.year, 0x2099);
    EXPECT_EQ(logTime.hours, 0x00);
    EXPECT_EQ(logTime.minutes, 0x00);
    EXPECT_EQ(logTime.seconds, 0x01);

    // The slot between them was never read.
    EXPECT_EQ(app->clockDate[CTalq::kSlotTestEnd].year, 0);
    EXPECT_EQ(app->clockTime[CTalq::kSlotTestEnd].seconds, 0);
}

TEST_F(ReadClockTest, SlotNumbersOutsideZeroToTwoStoreNothing) {
    std::memset(app->clockDate, 0x77, sizeof app->clockDate);
    std::memset(app->clockTime, 0x77, sizeof app->clockTime);
    // As long as both arrays together, so either comparison stays inside it.
    uint8_t marked[sizeof app->clockDate + sizeof app->clockTime];
    std::memset(marked, 0x77, sizeof marked);
    for (int slot : {3, 4, -1, 255}) {
        SCOPED_TRACE(slot);
        app->ReadClock(slot);
        EXPECT_EQ(std::memcmp(app->clockDate, marked, sizeof app->clockDate), 0);
        EXPECT_EQ(std::memcmp(app->clockTime, marked, sizeof app->clockTime), 0);
    }
}

}  // namespace
