// Machine time taken by the drive: zones, seeks, polls, and each term of the
// timing model on its own.
#include <gtest/gtest.h>

#include <cmath>

#include "port_helpers.h"
#include "sim/drive/drive_timing.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

class DriveTimingTest : public test::SimFixture {
protected:
    uint64_t Now() { return machine->GetClock().Now(); }
    // Machine time of one command run to its end through the ports.
    uint64_t Timed(const Task& task) {
        const uint64_t start = Now();
        RunNonData(0, task);
        return Now() - start;
    }
};

TEST_F(DriveTimingTest, OuterZoneReadsFasterThanInner) {
    const uint32_t sectors = 100000000;
    Boot(MachineWith({Drive(0, sectors)}));
    Timed(LbaTask(kCmdSeek, 0, 0));
    const uint64_t outer = Timed(LbaTask(kCmdReadVerify, 0, 0));
    Timed(LbaTask(kCmdSeek, sectors - 512, 0));
    const uint64_t inner = Timed(LbaTask(kCmdReadVerify, sectors - 512, 0));
    // 128 KiB at 120 MB/s against 60 MB/s, plus the same overheads.
    EXPECT_NEAR(static_cast<double>(outer), 1.3e6, 0.2e6);
    EXPECT_NEAR(static_cast<double>(inner), 2.4e6, 0.3e6);
}

TEST_F(DriveTimingTest, SequentialCommandsPayNoSeekAndLongSeeksCostMore) {
    sim::TimingParameters parameters;
    sim::DriveTiming timing(parameters, 1000000);
    const uint64_t first = timing.MediaCommand(0, 256);
    const uint64_t next = timing.MediaCommand(256, 256);
    EXPECT_LT(next, first + parameters.trackToTrackNs) << "the heads wait at the end of the last command";
    const uint64_t shortSeek = timing.Seek(1000);
    const uint64_t longSeek = timing.Seek(999999);
    EXPECT_GE(shortSeek, parameters.trackToTrackNs);
    EXPECT_LT(shortSeek, 2 * parameters.trackToTrackNs);
    EXPECT_GE(longSeek, parameters.fullStrokeNs - parameters.trackToTrackNs);
    EXPECT_LE(longSeek, parameters.fullStrokeNs + parameters.commandOverheadNs);
    EXPECT_GT(timing.MediaCommand(100000, 256), next + parameters.trackToTrackNs) << "a jump seeks";
}

TEST_F(DriveTimingTest, OuterScanOfAQuickTestTakesSecondsOfMachineTime) {
    sim::DriveConfig drive = Drive(0, 268435455);
    drive.outerRateMBps = drive.innerRateMBps = 100.0;
    Boot(MachineWith({drive}));
    const uint64_t start = Now();
    for (uint32_t lba = 0; lba < 307200; lba += 256) RunNonData(0, LbaTask(kCmdReadVerify, lba, 0));
    const double seconds = static_cast<double>(Now() - start) / sim::kNsPerSecond;
    // 157 MB at 100 MB/s and 1200 command overheads.
    EXPECT_GT(seconds, 1.6);
    EXPECT_LT(seconds, 2.2);
}

TEST_F(DriveTimingTest, BusyPollsAdvanceAtMostToCompletion) {
    Boot(MachineWith({Drive(0)}));
    Issue(0, LbaTask(kCmdReadVerify, 0, 0));
    int polls = 0;
    while (AltStatus(0) & kStatusBsy) ++polls;
    // About 1.3 ms of work: one poll of 1 ms, one of the rest.
    EXPECT_EQ(polls, 2);
}

}  // namespace

// Each term of the timing model measured through the ports on its own: how
// long the drive holds BSY after the command register write.  The model's
// overhead, seek and revolution times are its defaults; the media rates come
// from the drive, 100 MB/s outside falling to 50 MB/s at the last sector.
class DriveTimingTermTest : public DriveTimingTest {
protected:
    static constexpr uint32_t kCapacity = 1000000;
    const sim::TimingParameters model{};

    void SetUp() override {
        sim::DriveConfig drive = Drive(0, kCapacity);
        drive.outerRateMBps = 100.0;
        drive.innerRateMBps = 50.0;
        Boot(MachineWith({drive}));
    }

    // From the command register write to the poll that sees BSY clear; that
    // poll comes at most one port access after the drive is done.
    uint64_t Busy(const Task& task) {
        Issue(0, task);
        const uint64_t written = Now();
        WaitNotBusy(0);
        return Now() - written;
    }
    uint64_t Busy(uint8_t command, uint32_t lba, uint8_t count = 0) {
        return Busy(LbaTask(command, lba, count));
    }

    // `sectors` sectors from `lba` at the zone's rate: 512 bytes at a rate
    // falling linearly from the outer to the inner one over the LBA range.
    static double MediaNs(uint32_t lba, uint32_t sectors) {
        const double rate = 100.0 - 50.0 * lba / kCapacity;
        return sectors * 512.0 * 1000.0 / rate;
    }
    // The arm from track to track, and the rest of a full stroke growing
    // with the square root of the distance.
    double SeekNs(uint32_t from, uint32_t to) const {
        const double distance = from > to ? from - to : to - from;
        const double span = static_cast<double>(model.fullStrokeNs - model.trackToTrackNs);
        return static_cast<double>(model.trackToTrackNs) + span * std::sqrt(distance / kCapacity);
    }
    double Overhead() const { return static_cast<double>(model.commandOverheadNs); }

    // The measurement is late by at most the last poll's port access; each
    // sector's media time may be rounded down by under a nanosecond.
    static void ExpectBusy(uint64_t measured, double expected, uint32_t sectors = 0) {
        EXPECT_GE(static_cast<double>(measured), expected - sectors - 1);
        EXPECT_LE(static_cast<double>(measured), expected + sim::kPortAccessNs + 1);
    }
};

TEST_F(DriveTimingTermTest, ACommandWithoutMediaCostsTheOverheadAlone) {
    ExpectBusy(Busy(Task{kFeatureEnableWriteCache, 0, 0, 0, 0, 0xA0, kCmdSetFeatures}), Overhead());
    ExpectBusy(Busy(kCmdFlushCache, 0), Overhead());
}

TEST_F(DriveTimingTermTest, SectorsUnderTheHeadsCostTheirMediaTimeAtTheZonesRate) {
    for (uint32_t lba : {0u, 500000u, 990000u}) {
        SCOPED_TRACE(lba);
        Busy(kCmdSeek, lba);
        ExpectBusy(Busy(kCmdReadVerify, lba, 1), Overhead() + MediaNs(lba, 1), 1);
        // The heads stopped behind that sector: the next command is sequential.
        ExpectBusy(Busy(kCmdReadVerify, lba + 1, 0), Overhead() + MediaNs(lba + 1, 256), 256);
        ExpectBusy(Busy(kCmdReadVerify, lba + 257, 16), Overhead() + MediaNs(lba + 257, 16), 16);
    }
}

TEST_F(DriveTimingTermTest, SeekGrowsWithTheSquareRootOfTheDistance) {
    const struct {
        uint32_t to;
        double fractionOfSpan;  // sqrt of the distance over the capacity
    } seeks[] = {{250000, 0.5}, {890000, 0.8}, {880000, 0.1}, {880000, 0.0}};
    uint32_t from = 0;
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.to);
        const double arm = from == s.to ? 0.0 : SeekNs(from, s.to);
        ExpectBusy(Busy(kCmdSeek, s.to), Overhead() + arm);
        if (from != s.to) {
            const double span = static_cast<double>(model.fullStrokeNs - model.trackToTrackNs);
            EXPECT_NEAR(arm, model.trackToTrackNs + span * s.fractionOfSpan, 1.0);
        }
        from = s.to;
    }
}

// SEEK moves the arm and ends; a media command after a seek waits half a
// revolution for its first sector.  The same move measured both ways.
TEST_F(DriveTimingTermTest, AMediaCommandAfterASeekWaitsHalfARevolution) {
    constexpr uint32_t kFar = 640000;
    Busy(kCmdSeek, 0);
    const uint64_t seek = Busy(kCmdSeek, kFar);
    Busy(kCmdSeek, 0);
    const uint64_t read = Busy(kCmdReadVerify, kFar, 1);
    ExpectBusy(read, Overhead() + SeekNs(0, kFar) + model.halfRevolutionNs + MediaNs(kFar, 1), 1);
    EXPECT_NEAR(static_cast<double>(read) - static_cast<double>(seek),
                model.halfRevolutionNs + MediaNs(kFar, 1), sim::kPortAccessNs + 2.0);
}

TEST_F(DriveTimingTermTest, TheHeadsStopAfterTheLastSectorOfACommand) {
    Busy(kCmdReadVerify, 1000, 16);
    ExpectBusy(Busy(kCmdReadVerify, 1016, 1), Overhead() + MediaNs(1016, 1), 1);
    // At the end of the disk they stop over its last sector.
    Busy(kCmdReadVerify, kCapacity - 16, 16);
    ExpectBusy(Busy(kCmdSeek, kCapacity - 1), Overhead());
}
