// Command issue against scripted ports: the exact port traffic, the waits
// and their time limits in tick-counter time, the soft reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "scripted_ports.h"
#include "support/ata_wire.h"

namespace {

using namespace ata;
using Strings = std::vector<std::string>;

constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;
constexpr uint8_t kBusy = kStatusBsy;
constexpr uint8_t kFaulted = kStatusDrdy | kStatusDf | kStatusDsc;
constexpr uint8_t kEmptyPosition = 0xFF;  // open bus: every bit reads set

class AtaIssueTest : public ::testing::Test {
protected:
    // The device is idle and ready unless a test scripts otherwise.
    void SetUp() override { Ready(0); }
    void Ready(uint8_t channel) {
        ports->Answer(ControlPort(channel), {kReady});
        ports->Answer(CommandPort(channel, kRegStatusCommand), {kReady});
    }
    // A new backend for the next row of a table; the object keeps its state.
    void FreshPorts() {
        ports.reset();
        ports = std::make_unique<test::ScriptedPorts>();
    }

    // Declared first: the backend outlives the object, whose destructor may
    // release memory through it.
    std::unique_ptr<test::ScriptedPorts> ports = std::make_unique<test::ScriptedPorts>();
    CAta ata;
};

// Port names as the trace writes them, for channel 0 or 1.
std::string Port(uint8_t channel, uint16_t offset) {
    char text[8];
    std::snprintf(text, sizeof text, "%03X", CommandPort(channel, offset));
    return text;
}
std::string Ctl(uint8_t channel) {
    char text[8];
    std::snprintf(text, sizeof text, "%03X", ControlPort(channel));
    return text;
}

TEST_F(AtaIssueTest, NonDataCommandPortTrafficInOrderOnBothChannels) {
    for (uint8_t channel : {0, 1}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        FreshPorts();
        Ready(channel);
        ata.LoadTaskFile(wire::kSubSmartReturnStatus, 0x01, 0x02, 0x4F, 0xC2, 0xB0, wire::kOpSmart);
        ASSERT_TRUE(ata.IssueCommand(channel, CAta::NonData));
        auto in = [&](uint16_t offset) { return "in " + Port(channel, offset); };
        auto out = [&](uint16_t offset, const char* value) {
            return "out " + Port(channel, offset) + "=" + value;
        };
        const std::string alt = "in " + Ctl(channel);
        Strings expected = {
            alt,                                // BSY wait before touching the device
            out(kRegDevice, "B0"),              // select
            alt, alt, alt, alt,                 // 400 ns before the status is the device's
            in(kRegStatusCommand),              // ready wait reads the status itself
            out(kRegErrorFeatures, "DA"), out(kRegSectorCount, "01"), out(kRegLbaLow, "02"),
            out(kRegLbaMid, "4F"), out(kRegLbaHigh, "C2"), out(kRegDevice, "B0"),
            out(kRegStatusCommand, "B0"),       // the command write starts the command
            alt, alt, alt, alt,                 // 400 ns before BSY is trustworthy
            alt,                                // BSY wait for completion
            in(kRegStatusCommand),              // ERR check
            in(kRegStatusCommand), in(kRegDevice), in(kRegLbaHigh), in(kRegLbaMid),
            in(kRegLbaLow), in(kRegSectorCount), in(kRegErrorFeatures), "in " + Ctl(channel),
        };
        EXPECT_EQ(ports->Trace(), expected);
    }
}

TEST_F(AtaIssueTest, ResultFieldsHoldEveryRegisterAfterSuccess) {
    Ready(1);
    ports->Answer(CommandPort(1, kRegSectorCount), {0x11});
    ports->Answer(CommandPort(1, kRegLbaLow), {0x22});
    ports->Answer(CommandPort(1, kRegLbaMid), {0xF4});
    ports->Answer(CommandPort(1, kRegLbaHigh), {0x2C});
    ports->Answer(CommandPort(1, kRegDevice), {0xB0});
    ports->Answer(CommandPort(1, kRegErrorFeatures), {0x00});
    ata.LoadTaskFile(wire::kSubSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xB0, wire::kOpSmart);
    ASSERT_TRUE(ata.IssueCommand(1, CAta::NonData));
    EXPECT_EQ(ata.resultSectorCount, 0x11);
    EXPECT_EQ(ata.resultLbaLow, 0x22);
    EXPECT_EQ(ata.resultLbaMid, 0xF4);
    EXPECT_EQ(ata.resultLbaHigh, 0x2C);
    EXPECT_EQ(ata.resultDevice, 0xB0);
    EXPECT_EQ(ata.errorRegister, 0x00);
    EXPECT_EQ(ata.status, kReady);
    EXPECT_EQ(ata.altStatus, kReady);
    EXPECT_EQ(ata.errorKind, CAta::KindNone);
    // The register image is not touched by the command.
    EXPECT_EQ(ata.TaskFile.lbaMid, 0x4F);
    EXPECT_EQ(ata.TaskFile.command, wire::kOpSmart);
}

// A device that stays busy, in tick-counter time (one tick per reading).
// The limit is passed when the difference over 18.2 is strictly greater than
// timeoutSeconds; the tick counter restarts at 0 at midnight.
struct BusyCase {
    const char* name;
    uint32_t startTick;
    uint16_t timeoutSeconds;
    uint32_t failingTick;  // the reading that ends the wait
};

TEST_F(AtaIssueTest, BusyDeviceTimesOutJustOverTheLimit) {
    const uint32_t day = platform::kTicksPerDay;
    const BusyCase cases[] = {
        {"1 s: 18 ticks are 0.99 s, 19 ticks 1.04 s", 1000, 1, 1019},
        {"2 s while probing: 37 ticks", 1000, 2, 1037},
        {"5 s: 91 ticks are exactly 5 s, not over", 1000, 5, 1092},
        {"60 s: 1092 ticks are exactly 60 s, not over", 50000, 60, 51093},
        {"across midnight, 1 s", day - 5, 1, 14},
        {"across midnight, 60 s", day - 100, 60, 993},
        {"starting on the last tick of the day", day - 1, 2, 36},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshPorts();
        ports->Answer(ControlPort(0), {kBusy});
        ports->Ticks({c.startTick}, 1);
        ata.timeoutSeconds = c.timeoutSeconds;
        EXPECT_FALSE(ata.IssueCommand(0, CAta::NonData));
        EXPECT_EQ(ata.errorKind, CAta::KindBsyClearTimeout);
        EXPECT_STREQ(ata.errorText, "BSY Clear Timeout");
        EXPECT_EQ(ports->LastTick(), c.failingTick);
        EXPECT_TRUE(ports->ByteWrites().empty()) << "nothing is sent to a busy device";
    }
}

// Statuses that never accept a command.  An empty position reads FFh: BSY
// looks set.  A ready-looking status with DF is not ready, nor one without DRDY.
struct NotReadyCase {
    const char* name;
    uint8_t statusValue;
    uint8_t expectedKind;
    const char* expectedText;
};

TEST_F(AtaIssueTest, DeviceThatNeverAcceptsACommandFailsWithTheWaitsKind) {
    const NotReadyCase cases[] = {
        {"empty position FFh", kEmptyPosition, CAta::KindBsyClearTimeout, "BSY Clear Timeout"},
        {"7Fh: DF with DRDY", 0x7F, CAta::KindDeviceNotReady, "Device Not Ready"},
        {"device fault", kFaulted, CAta::KindDeviceNotReady, "Device Not Ready"},
        {"seek complete without DRDY", kStatusDsc, CAta::KindDeviceNotReady, "Device Not Ready"},
        {"nothing set", 0x00, CAta::KindDeviceNotReady, "Device Not Ready"},
    };
    for (const NotReadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshPorts();
        ports->Answer(ControlPort(0), {c.statusValue});
        ports->Answer(CommandPort(0, kRegStatusCommand), {c.statusValue});
        ports->Ticks({}, 1);
        ata.timeoutSeconds = 2;
        EXPECT_FALSE(ata.IssueCommand(0, CAta::NonData));
        EXPECT_EQ(ata.errorKind, c.expectedKind);
        EXPECT_STREQ(ata.errorText, c.expectedText);
        EXPECT_EQ(ports->Count("out 1F7=00"), 0u) << "no command written";
    }
}

// Bit 4 (seek complete) plays no part in readiness: early drives leave 51h
// after an aborted command, later ones 41h, and both accept the next one.
TEST_F(AtaIssueTest, ReadinessIgnoresSeekCompleteAndTheLastCommandsError) {
    struct Case {
        const char* name;
        uint8_t statusBefore;
    } const cases[] = {
        {"50h: ready, seek complete", kStatusDrdy | kStatusDsc},
        {"40h: ready, bit 4 clear", kStatusDrdy},
        {"51h: after an abort, early drives", kStatusDrdy | kStatusDsc | kStatusErr},
        {"41h: after an abort, later drives", kStatusDrdy | kStatusErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshPorts();
        ports->Answer(ControlPort(0), {kStatusDrdy});
        // The ready wait sees the status left behind, the completion a clean one.
        ports->Answer(CommandPort(0, kRegStatusCommand), {c.statusBefore, kStatusDrdy});
        ports->Ticks({}, 1);
        ata.timeoutSeconds = 2;
        ata.LoadTaskFile(0, 0, 0, 0, 0, kDeviceChsBase, wire::kOpSeek);
        EXPECT_TRUE(ata.IssueCommand(0, CAta::NonData));
        EXPECT_EQ(ata.errorKind, CAta::KindNone);
        EXPECT_EQ(ports->Count("out 1F7=70"), 1u);
    }
}

// Tick readings: the BSY wait takes two (start, check), the ready wait's
// start is the third and its first check the fourth.
TEST_F(AtaIssueTest, ReadyWaitFailsWhenTheLimitPassesInTheIterationThatSawReady) {
    struct Case {
        const char* name;
        uint32_t checkTick;
        bool expectOk;
    } const cases[] = {
        {"ready, 18 ticks after the start: within 1 s", 18, true},
        {"ready, 19 ticks after the start: over 1 s", 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshPorts();
        Ready(0);
        ports->Ticks({0, 0, 0, c.checkTick}, 0);
        ata.timeoutSeconds = 1;
        ata.LoadTaskFile(0, 0, 0, 0, 0, kDeviceChsBase, wire::kOpSeek);
        EXPECT_EQ(ata.IssueCommand(0, CAta::NonData), c.expectOk);
        EXPECT_EQ(ata.errorKind, c.expectOk ? CAta::KindNone : CAta::KindDeviceNotReady);
        EXPECT_EQ(ports->Count("out 1F7=70"), c.expectOk ? 1u : 0u);
    }
}

TEST_F(AtaIssueTest, NoLimitWaitsAsLongAsTheDeviceNeeds) {
    // Busy for 3000 readings, then not ready for 3000 more, 50 ticks (2.7 s)
    // passing at every reading: hours in all.
    std::vector<uint8_t> busy(3000, kBusy);
    busy.push_back(kReady);
    std::vector<uint8_t> notReady(3000, 0x00);
    notReady.push_back(kReady);
    ports->Answer(ControlPort(0), busy);
    ports->Answer(CommandPort(0, kRegStatusCommand), notReady);
    ports->Ticks({}, 50);
    ata.timeoutSeconds = 0;
    ata.LoadTaskFile(0, 0, 0, 0, 0, kDeviceChsBase, wire::kOpSeek);
    EXPECT_TRUE(ata.IssueCommand(0, CAta::NonData));
    EXPECT_EQ(ata.errorKind, CAta::KindNone);
    EXPECT_GT(ports->TickReadings(), 6000u);
}

// A long transfer that failed before its first block leaves the flag set;
// the next command must not inherit it.
TEST_F(AtaIssueTest, LongTransferFlagFollowsTheCommandBeingSent) {
    struct Case {
        uint8_t command;
        bool flagBefore;
        bool expectLong;
    } const cases[] = {
        {wire::kOpReadLong, false, true},
        {wire::kOpWriteLong, false, true},
        {wire::kOpReadSectors, true, false},
        {wire::kOpWriteSectors, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ata.longTransfer = c.flagBefore;
        ata.LoadTaskFile(0, 1, 0, 0, 0, kDeviceLbaBase, c.command);
        // Issued as non-data so no phase clears the flag again.
        ata.IssueCommand(0, CAta::NonData);
        EXPECT_EQ(ata.longTransfer, c.expectLong);
    }
}

// The device's status means nothing until 2 ms after SRST is released.
TEST_F(AtaIssueTest, SoftResetPulsesSrstThenWaitsBeforeAnyStatusReadAndKeepsTheKind) {
    for (uint8_t channel : {0, 1}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        FreshPorts();
        ata.errorKind = CAta::KindBsyClearTimeout;
        std::snprintf(ata.errorText, sizeof ata.errorText, "BSY Clear Timeout");
        ata.SoftReset(channel);
        Strings expected = {"out " + Ctl(channel) + "=04", "delay 1", "out " + Ctl(channel) + "=00",
                            "delay 2"};
        EXPECT_EQ(ports->Trace(), expected);
        EXPECT_EQ(ata.deviceControl, kControlNone);
        EXPECT_EQ(ata.errorKind, CAta::KindBsyClearTimeout);
        EXPECT_EQ(std::string(ata.errorText, sizeof ata.errorText),
                  std::string(sizeof ata.errorText, '\0'));
    }
}

}  // namespace
