// The operations on the drive records: BCD, test times, outcome and error code suffix.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/talq.h"

namespace {

// Checks what CTalq computes and stores in the drive records: converted clock times, elapsed
// times, counters, outcome codes and the code suffix. Each test gets a fresh CTalq whose record
// pointer is aimed at a zeroed array inside the fixture, so results are read straight from that
// array. Inputs have to be in place before the call under test: the two BCD clock slots for
// StoreTestTimes, and the model and serial text for ComposeCodeSuffix and SetOutcome.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CTalq>();
        // The array has no initialiser, so its bytes are indeterminate until this clear. Later
        // checks that untouched times read 0:0:0 depend on it.
        std::memset(records, 0, sizeof records);
        app->records = records;
    }

    // The bytes are stored unconverted, so callers pass packed BCD: 0x23 for 23 hours.
    void SetClock(int slot, uint8_t hours, uint8_t minutes, uint8_t seconds) {
        app->clockTime[slot] = ClockTime{hours, minutes, seconds};
    }

    std::unique_ptr<CTalq> app;
    DriveRecord records[kDrivePositions];
};

// Prints without zero padding, so five past twelve reads 12:5:0. A byte left in BCD would show,
// since 0x59 prints as 89.
std::string Triple(const uint8_t (&t)[3]) {
    return std::to_string(t[0]) + ":" + std::to_string(t[1]) + ":" + std::to_string(t[2]);
}

TEST(FromBcd, PackedDigitsBecomeNumbers) {
    // The high nibble counts tens and the low nibble ones, so 0x23 is 2 x 10 + 3 = 23.
    const struct {
        uint8_t bcd;
        uint16_t value;
    } cases[] = {{0x00, 0}, {0x09, 9}, {0x10, 10}, {0x59, 59}, {0x99, 99}, {0x23, 23}};
    for (const auto& c : cases) {
        EXPECT_EQ(CTalq::FromBcd(c.bcd), c.value) << std::hex << int(c.bcd);
    }
}

// Worked example for 22:30:40 to 01:15:20: seconds 20 - 40 borrow to give 40, minutes 14 - 30
// borrow to give 44, and hours 0 - 22 wrap by 24 to give 2.
TEST_F(RecordTest, StoreTestTimesBorrowsAcrossSecondsMinutesAndMidnight) {
    const struct {
        const char* name;
        uint8_t start[3];  // BCD as the clock gives it
        uint8_t end[3];
        const char* startText;
        const char* endText;
        const char* elapsed;
    } cases[] = {
        {"seconds borrow", {0x10, 0x20, 0x30}, {0x10, 0x21, 0x10}, "10:20:30", "10:21:10", "0:0:40"},
        {"seconds and minutes borrow", {0x10, 0x59, 0x30}, {0x11, 0x59, 0x10}, "10:59:30", "11:59:10",
         "0:59:40"},
        {"no borrow", {0x10, 0x20, 0x30}, {0x12, 0x05, 0x45}, "10:20:30", "12:5:45", "1:45:15"},
        {"same second", {0x08, 0x00, 0x00}, {0x08, 0x00, 0x00}, "8:0:0", "8:0:0", "0:0:0"},
        // Only times of day are kept: a test crossing midnight still gets its true length.
        {"across midnight", {0x23, 0x50, 0x00}, {0x00, 0x10, 0x30}, "23:50:0", "0:10:30", "0:20:30"},
        {"across midnight, hours", {0x22, 0x30, 0x40}, {0x01, 0x15, 0x20}, "22:30:40", "1:15:20", "2:44:40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetClock(CTalq::kSlotTestStart, c.start[0], c.start[1], c.start[2]);
        SetClock(CTalq::kSlotTestEnd, c.end[0], c.end[1], c.end[2]);
        // Every row reuses record 1, so the call must overwrite all three quick triples or the
        // previous row's values would fail the checks.
        app->StoreTestTimes(1, TestPhase::Quick);
        EXPECT_EQ(Triple(records[1].quickStart), c.startText);
        EXPECT_EQ(Triple(records[1].quickEnd), c.endText);
        EXPECT_EQ(Triple(records[1].quickElapsed), c.elapsed);
    }
}

TEST_F(RecordTest, StoreTestTimesOfComprehensiveTestLeavesQuickTimesAlone) {
    SetClock(CTalq::kSlotTestStart, 0x10, 0x00, 0x00);
    SetClock(CTalq::kSlotTestEnd, 0x10, 0x05, 0x00);
    app->StoreTestTimes(2, TestPhase::Quick);
    // Both phases share the same two clock slots, so the quick times survive only because they
    // were already copied into the record.
    SetClock(CTalq::kSlotTestStart, 0x10, 0x06, 0x00);
    SetClock(CTalq::kSlotTestEnd, 0x13, 0x16, 0x07);
    app->StoreTestTimes(2, TestPhase::Comprehensive);

    EXPECT_EQ(Triple(records[2].quickStart), "10:0:0");
    EXPECT_EQ(Triple(records[2].quickEnd), "10:5:0");
    EXPECT_EQ(Triple(records[2].quickElapsed), "0:5:0");
    EXPECT_EQ(Triple(records[2].compStart), "10:6:0");
    EXPECT_EQ(Triple(records[2].compEnd), "13:16:7");
    EXPECT_EQ(Triple(records[2].compElapsed), "3:10:7");
    // StoreTestTimes does not add up the phases: the total stays zero although 5:00 and 3:10:07
    // have been stored.
    EXPECT_EQ(Triple(records[2].totalElapsed), "0:0:0");
    for (int other : {0, 1, 3}) EXPECT_EQ(Triple(records[other].compElapsed), "0:0:0");
}

TEST_F(RecordTest, ClearTimesClearsTheTwentyOneTimeBytesOnly) {
    DriveRecord& r = records[3];
    // A nonzero fill makes both mistakes visible: a time byte left uncleared and a neighbouring
    // byte wrongly cleared.
    std::memset(&r, 0x5A, sizeof r);
    app->ClearTimes(3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) {
        // The range holds seven triples, 7 x 3 = 21 bytes, and relies on result directly following
        // the last time field.
        const bool time = i >= offsetof(DriveRecord, quickStart) && i < offsetof(DriveRecord, result);
        EXPECT_EQ(bytes[i], time ? 0x00 : 0x5A) << "byte " << i;
    }
}

TEST_F(RecordTest, ResetBadBlocksKeepsTheLogCount) {
    DriveRecord& r = records[0];
    // All three counters start nonzero, so a reset that skips one of them or clears too much is
    // caught.
    r.badBlockCount = 4;
    r.logCount = 7;
    r.currentStep = 5;
    app->ResetBadBlocks(0);
    EXPECT_EQ(r.badBlockCount, 0);
    EXPECT_EQ(r.currentStep, 0);
    EXPECT_EQ(r.logCount, 7);
}

// The digit comes from the three character codes added up less 144, which is 3 x '0', kept in
// eight bits. A sum below ten gives its only digit, a larger one its second decimal digit: 16
// gives '6', 126 gives '2' and 208 gives '0'.
TEST_F(RecordTest, ComposeCodeSuffixTakesModelCharacterAndSerialDigitSum) {
    const struct {
        const char* serialTail;  // serial characters 17..19
        char digit;
    } cases[] = {
        {"493", '6'},  // sum 16
        {"120", '3'},
        {"000", '0'},
        {"999", '7'},  // sum 27
        {"ABC", '4'},  // 65+66+67-144 = 54
        {"ZZZ", '2'},  // 126: three digits, the second one is taken
        {"   ", '0'},  // 96-144 wraps to 208
    };
    // The expected '7' is at index 10 of this text, as is the '3' in the model used for
    // SetOutcome.
    std::memcpy(records[1].model, "ZORVALE ZX7A20 ", 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serialTail);
        std::memcpy(records[1].serial, "00000000000000000", 17);
        std::memcpy(records[1].serial + 17, c.serialTail, 3);
        // A character that no row expects, so the digit from the row before cannot pass for a new
        // one.
        records[1].codeSerialDigit = 'x';
        app->ComposeCodeSuffix(1);
        EXPECT_EQ(records[1].codeModelChar, '7');
        EXPECT_EQ(records[1].codeSerialDigit, c.digit);
    }
}

// The code holds the group in its high byte and the detail in its low byte: 0xA1 and 0x04 give
// 0xA104. Restorable blocks outrank the passed flag, as the last row shows.
TEST_F(RecordTest, SetOutcomeSetsCodeResultAndSuffix) {
    const struct {
        uint8_t blocksRestorable;
        uint8_t passed;
        uint8_t group;
        uint8_t detail;
        uint16_t code;
        uint8_t result;
    } cases[] = {
        {0, 1, 0xA0, 0x00, 0xA000, kResultPassed},
        {0, 0, 0xA1, 0x04, 0xA104, kResultFailed},
        {0, 0, 0xB1, 0x98, 0xB198, kResultFailed},
        {1, 0, 0xA1, 0x01, 0xA101, kResultRestorable},
        {1, 1, 0xB0, 0x00, 0xB000, kResultRestorable},
    };
    std::memcpy(records[2].model, "ZORVALE QM3210", 15);
    std::memcpy(records[2].serial, "SN000000000000000120", 21);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " restorable " << int(c.blocksRestorable));
        app->blocksRestorable = c.blocksRestorable;
        records[2].codeModelChar = records[2].codeSerialDigit = 0;
        app->SetOutcome(2, c.passed, c.group, c.detail);
        // The braces make a copy, so the macro does not bind a reference to a two-byte field at an
        // odd offset.
        EXPECT_EQ(uint16_t{records[2].errorCode}, c.code);
        EXPECT_EQ(records[2].result, c.result);
        EXPECT_EQ(records[2].codeModelChar, '3');
        EXPECT_EQ(records[2].codeSerialDigit, '3');
    }
}

}  // namespace
