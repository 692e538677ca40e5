// Machine time taken by the drive: zones, seeks, polls.
#include <gtest/gtest.h>

#include "port_helpers.h"
#include "sim/drive/drive_timing.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

class DriveTimingTest : public test::SimFixture {
protected:
    uint64_t Now() { return machine().GetClock().Now(); }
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
