// What the host gathers for the result from the machine's command watcher:
// the positions addressed, the commands each drive took (never one a busy
// drive ignored, simulated or not), its IDENTIFY texts and the sectors
// written, however little of the trace the machine keeps.
#include "host/command_watch.h"

#include <gtest/gtest.h>

#include "sim/port_helpers.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

// A device other than the simulated drive that is busy for good: it takes
// no command.
class BusyDevice : public sim::ChannelDevice {
public:
    uint8_t ReadRegister(uint8_t) override { return kStatusBsy; }
    uint8_t ReadAltStatus() override { return kStatusBsy; }
    uint8_t ShadowRegister(uint8_t) const override { return 0; }
    void WriteRegister(uint8_t, uint8_t, bool) override {}
    void WriteCommand(uint8_t) override { ++commandsWritten; }
    uint16_t ReadData() override { return 0xFFFF; }
    void WriteData(uint16_t) override {}
    void SetReset(bool) override {}
    bool InterruptPending() const override { return false; }
    bool TakesCommand() const override { return false; }
    int commandsWritten = 0;
};

class CommandWatchTest : public test::SimFixture {
protected:
    void SetUp() override {
        Boot(MachineWith({Drive(0)}));
        machine->WatchCommands(&watch);
    }
    void TearDown() override { machine->WatchCommands(nullptr); }
    host::CommandWatch watch;
};

TEST_F(CommandWatchTest, ACommandABusyDriveIgnoredIsNeverReportedAsSent) {
    Issue(0, LbaTask(kCmdReadVerify, 500000, 200));
    Out(0, kRegCommand, kCmdWriteSectors);  // ignored: the drive is busy
    WaitNotBusy(0);
    auto busy = std::make_unique<BusyDevice>();
    BusyDevice& other = *busy;
    machine->Channel(0).Attach(1, std::move(busy));
    Issue(1, LbaTask(kCmdWriteSectors, 1000, 1));

    EXPECT_EQ(other.commandsWritten, 1) << "the device heard it and ignored it";
    EXPECT_EQ(watch.LastCommand(), kCmdReadVerify);
    EXPECT_EQ(watch.LastPosition(), 0);
    EXPECT_TRUE(watch.Drive(0).writes.empty());
    EXPECT_TRUE(watch.Drive(1).writes.empty());
    EXPECT_FALSE(watch.Drive(1).Tested());
    EXPECT_TRUE(watch.Drive(1).addressed) << "selected all the same";
}

// A trace of two entries keeps nothing of the IDENTIFY by the end; the
// watch saw it whole.
TEST_F(CommandWatchTest, WhatItGathersDoesNotDependOnTheTracesCapacity) {
    machine->SetTraceCapacity(2);
    Result result{};
    RunDataIn(0, Task{0, 0, 0, 0, 0, 0xA0, kCmdIdentify}, 1, &result);
    RunDataOut(0, LbaTask(kCmdWriteSectors, 4321, 1), std::vector<uint8_t>(512, 0));
    for (int i = 0; i < 5; ++i) RunNonData(0, LbaTask(kCmdReadVerify, 0, 1));
    ASSERT_GT(machine->TraceDropped(), 0u);

    const host::DriveActivity& drive = watch.Drive(0);
    ASSERT_TRUE(drive.identified);
    EXPECT_EQ(drive.identify.model.substr(0, 8), "ZORVALE ");
    EXPECT_EQ(drive.identify.model.size(), 40u);
    EXPECT_EQ(drive.identify.serial.size(), 20u);
    ASSERT_EQ(drive.writes.size(), 1u);
    EXPECT_EQ(drive.writes[0].lba, 4321u);
    EXPECT_EQ(drive.writes[0].sectors, 1u);
    EXPECT_TRUE(drive.writes[0].accepted);
    EXPECT_EQ(drive.writes[0].restoration, "none") << "no record was written before it";
    EXPECT_TRUE(drive.Tested());
    EXPECT_FALSE(watch.Drive(2).addressed);
}

}  // namespace
