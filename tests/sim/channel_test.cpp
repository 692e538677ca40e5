// The channel as the ports show it: selection, shared task file, SRST,
// empty positions, status versus alternate status.
#include <gtest/gtest.h>

#include "port_helpers.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

class ChannelTest : public test::SimFixture {};

TEST_F(ChannelTest, DeviceBitSelectsWhichDriveAnswersIdentify) {
    sim::DriveConfig master = Drive(0);
    master.model = "MASTER MODEL";
    sim::DriveConfig slave = Drive(1);
    slave.model = "SLAVE MODEL";
    Boot(MachineWith({master, slave}));
    Result result{};
    // Going to the slave, the master and back shows that the selection made for one command does
    // not stick to the next.
    for (int position : {1, 0, 1}) {
        std::vector<uint8_t> data = RunDataIn(position, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &result);
        ASSERT_EQ(data.size(), 512u);
        // The model field starts at word 27 and is 20 words long, padded with spaces. That is why
        // the 11 letters of "SLAVE MODEL" are compared with a trailing space.
        EXPECT_EQ(IdentifyString(data, 27, 20).substr(0, 12), position ? "SLAVE MODEL " : "MASTER MODEL")
            << "position " << position;
    }
    EXPECT_TRUE(machine->ProtocolViolations().empty());
}

TEST_F(ChannelTest, TaskFileWritesReachBothDevices) {
    Boot(MachineWith({Drive(0), Drive(1)}));
    Select(0);
    Out(0, kRegLbaLow, 0x5A);
    Out(0, kRegLbaMid, 0xC3);
    Select(1);
    // Both values were written while the master was selected, yet the slave returns them.
    EXPECT_EQ(In(1, kRegLbaLow), 0x5A);
    EXPECT_EQ(In(1, kRegLbaMid), 0xC3);
    // The device bit, 0x10, is the sole difference from the 0xA0 read back for the master.
    EXPECT_EQ(In(1, kRegDevice), 0xB0);
    Select(0);
    EXPECT_EQ(In(0, kRegDevice), 0xA0);
}

TEST_F(ChannelTest, SoftResetBusiesBothDevicesThenRestoresSignature) {
    Boot(MachineWith({Drive(2), Drive(3)}));
    // Leave non-signature values and the slave selected.
    RunNonData(3, LbaTask(kCmdReadVerify, 0x123456, 4));
    platform::OutByte(kSecondaryControl, kControlSrst);
    EXPECT_EQ(AltStatus(2) & kStatusBsy, kStatusBsy);
    // The ports show the selected device alone, so the slave's busy state is read from the device
    // object.
    EXPECT_TRUE(machine->Channel(1).Device(1)->ReadAltStatus() & kStatusBsy);
    machine->GetClock().Advance(sim::kNsPerMs);
    EXPECT_EQ(AltStatus(2) & kStatusBsy, kStatusBsy) << "SRST held keeps the devices busy";
    // Recovery starts when the bit is cleared; waiting before this write would not end the busy
    // state.
    platform::OutByte(kSecondaryControl, 0x00);
    ASSERT_TRUE(WaitNotBusy(2));
    for (int position : {2, 3}) {
        Select(position, 0x00);
        Result r = ReadResult(position);
        EXPECT_EQ(r.status, kStatusDrdy | kStatusDsc) << position;
        // After a reset the error register holds a diagnostic code, not error bits. With 1, 1, 0,
        // 0 in the count and address registers it forms the signature of an ATA drive.
        EXPECT_EQ(r.error, kErrorDiagnosticPassed) << position;
        EXPECT_EQ(r.sectorCount, 1) << position;
        EXPECT_EQ(r.lbaLow, 1) << position;
        EXPECT_EQ(r.lbaMid, 0) << position;
        EXPECT_EQ(r.lbaHigh, 0) << position;
    }
    EXPECT_TRUE(machine->ProtocolViolations().empty());
}

TEST_F(ChannelTest, ResetSelectsMasterAndEndsADataPhase) {
    Boot(MachineWith({Drive(0), Drive(1)}));
    // The slave is left with its IDENTIFY data unread, so DRQ is still set when the reset arrives.
    Issue(1, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify});
    WaitNotBusy(1);
    ASSERT_TRUE(AltStatus(1) & kStatusDrq);
    platform::OutByte(kPrimaryControl, kControlSrst);
    platform::OutByte(kPrimaryControl, 0);
    ASSERT_TRUE(WaitNotBusy(0));
    EXPECT_EQ(machine->Channel(0).SelectedDevice(), 0);
    EXPECT_EQ(In(0, kRegDevice), 0x00);
    Select(1);
    // The slave has to be selected again to see that its abandoned transfer is gone, because the
    // reset went back to the master.
    EXPECT_EQ(In(1, kRegStatus) & kStatusDrq, 0);
}

struct EmptyCase {
    const char* name;
    std::vector<int> present;
    int probed;
    uint8_t status;
};

TEST_F(ChannelTest, EmptyPositionsReadAsOnHardware) {
    const EmptyCase cases[] = {
        {"channel without drives floats", {}, 0, 0xFF},
        {"slave position of a channel without drives", {}, 1, 0xFF},
        {"absent slave behind a master", {0}, 1, 0x00},
        {"absent master beside a slave", {1}, 0, 0x00},
    };
    for (const EmptyCase& c : cases) {
        std::vector<sim::DriveConfig> drives;
        for (int position : c.present) drives.push_back(Drive(position));
        // Each case boots its own machine, which is why a violation count of exactly 1 can be
        // expected at its end.
        Boot(MachineWith(drives));
        Select(c.probed);
        Out(c.probed, kRegLbaLow, 0x77);
        // With no drive on the channel the bus floats and reads 0xFF. Where one drive is present,
        // the empty position beside it reads as 0x00: neither busy nor ready.
        EXPECT_EQ(In(c.probed, kRegStatus), c.status) << c.name;
        EXPECT_EQ(AltStatus(c.probed), c.status) << c.name;
        // Registers other than status: the floating bus, or the neighbour's
        // latched copy of what was written.
        EXPECT_EQ(In(c.probed, kRegLbaLow), c.present.empty() ? 0xFF : 0x77) << c.name;
        // This is the one access of the case that gets logged; the status reads and the register
        // write before it do not count as violations.
        EXPECT_EQ(platform::InWord(Base(c.probed)), 0xFFFF) << c.name;
        EXPECT_EQ(machine->ProtocolViolations().size(), 1u) << c.name << ": the data read is logged";
    }
}

TEST_F(ChannelTest, PollingAnEmptyPositionCostsMachineTime) {
    Boot(MachineWith({Drive(0)}));
    Select(1);
    const uint64_t start = machine->GetClock().Now();
    // 2000 reads must take at least 2 seconds, so a read costs 1 ms or more on average. A polling
    // loop with a timeout on the machine's clock relies on this to run out.
    for (int i = 0; i < 2000; ++i) In(1, kRegStatus);
    EXPECT_GE(machine->GetClock().Now() - start, 2 * sim::kNsPerSecond);
}

TEST_F(ChannelTest, StatusAcknowledgesTheInterruptAlternateStatusDoesNot) {
    Boot(MachineWith({Drive(0)}));
    Issue(0, LbaTask(kCmdReadVerify, 0, 8));
    ASSERT_TRUE(WaitNotBusy(0));
    sim::AtaChannel& channel = machine->Channel(0);
    EXPECT_TRUE(channel.InterruptLine());
    // Alternate status has to be read first: the status read further down returns the same value
    // but clears the interrupt.
    EXPECT_EQ(AltStatus(0), kStatusDrdy | kStatusDsc);
    EXPECT_TRUE(channel.InterruptLine()) << "alternate status leaves the interrupt pending";
    EXPECT_EQ(In(0, kRegStatus), kStatusDrdy | kStatusDsc);
    EXPECT_FALSE(channel.InterruptLine()) << "status acknowledges it";

    platform::OutByte(kPrimaryControl, kControlNien);
    Issue(0, LbaTask(kCmdReadVerify, 0, 8));
    ASSERT_TRUE(WaitNotBusy(0));
    EXPECT_FALSE(channel.InterruptLine()) << "nIEN masks the line";
    // nIEN hides the interrupt from the line but does not drop it: the device still holds it as
    // pending.
    EXPECT_TRUE(channel.Device(0)->InterruptPending());
}

TEST_F(ChannelTest, RegistersReadAsStatusWhileBusy) {
    Boot(MachineWith({Drive(0)}));
    // A count of 0 stands for 256 sectors, which keeps the drive busy during the two reads below.
    Issue(0, LbaTask(kCmdReadVerify, 0x1234, 0));
    EXPECT_EQ(In(0, kRegLbaLow), kStatusBsy);
    EXPECT_EQ(In(0, kRegError), kStatusBsy);
    ASSERT_TRUE(WaitNotBusy(0));
    // Once the drive is idle the register shows an address byte again.
    EXPECT_NE(In(0, kRegLbaLow), kStatusBsy);
}

}  // namespace
