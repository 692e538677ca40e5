// A position that names a real drive: the machine asks the host's device
// factory for it, refuses clearly without one, and the channel drives it
// through the same register protocol as a simulated drive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "port_helpers.h"
#include "sim/drive/channel_device.h"
#include "sim/pc/machine.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

// A device that logs what reaches it and answers fixed values.
class RecordingDevice final : public sim::ChannelDevice {
public:
    explicit RecordingDevice(std::vector<std::string>* log) : log_(log) {}

    uint8_t ReadRegister(uint8_t offset) override {
        Log("read " + std::to_string(offset));
        return offset == kRegStatus ? kStatusDrdy : static_cast<uint8_t>(0x10 + offset);
    }
    uint8_t ReadAltStatus() override { return kStatusDrdy | kStatusDrq; }
    uint8_t ShadowRegister(uint8_t offset) const override { return static_cast<uint8_t>(0x20 + offset); }
    void WriteRegister(uint8_t offset, uint8_t value, bool selected) override {
        Log("write " + std::to_string(offset) + "=" + std::to_string(value) + (selected ? " selected" : ""));
    }
    void WriteCommand(uint8_t opcode) override { Log("command " + std::to_string(opcode)); }
    uint16_t ReadData() override {
        Log("data read");
        return 0x1234;
    }
    void WriteData(uint16_t value) override { Log("data write " + std::to_string(value)); }
    void SetReset(bool asserted) override { Log(asserted ? "reset on" : "reset off"); }
    bool InterruptPending() const override { return true; }

private:
    void Log(const std::string& line) { log_->push_back(line); }
    std::vector<std::string>* log_;
};

class DevicePositionTest : public test::SimFixture {
protected:
    // What the recording device heard; it outlives the machine.
    std::vector<std::string> log;
};

sim::MachineConfig WithDeviceAt(int position, const char* path) {
    sim::DriveConfig real;
    real.position = position;
    real.device = path;
    return MachineWith({Drive(position ^ 1), real});
}

TEST_F(DevicePositionTest, WithoutAFactoryTheMachineRefusesTheDevice) {
    Boot(WithDeviceAt(1, "/dev/sg2"));
    EXPECT_EQ(machine->StartError(), "drives[1].device: /dev/sg2: this program cannot use real drives");
    EXPECT_EQ(machine->DriveAt(1), nullptr);
    EXPECT_NE(machine->DriveAt(0), nullptr) << "the simulated neighbour still stands";
}

TEST_F(DevicePositionTest, AFactoryThatRefusesGivesItsReason) {
    sim::MachineOptions options;
    options.deviceFactory = [](const sim::DeviceRequest& request, std::string* error) {
        *error = request.path + " is mounted";
        return std::unique_ptr<sim::ChannelDevice>();
    };
    Boot(WithDeviceAt(3, "/dev/sdb"), options);
    EXPECT_EQ(machine->StartError(), "drives[1].device: /dev/sdb: /dev/sdb is mounted");
}

TEST_F(DevicePositionTest, TheChannelDrivesTheDeviceThroughTheRegisterProtocol) {
    sim::DeviceRequest seen;
    sim::MachineOptions options;
    options.deviceFactory = [&](const sim::DeviceRequest& request, std::string*) {
        seen = request;
        return std::make_unique<RecordingDevice>(&log);
    };
    Boot(WithDeviceAt(1, "/dev/sg2"), options);
    ASSERT_EQ(machine->StartError(), "");
    EXPECT_EQ(seen.position, 1);
    EXPECT_EQ(seen.path, "/dev/sg2");
    EXPECT_EQ(seen.label, "primary slave");
    EXPECT_EQ(seen.clock, &machine->GetClock());

    // With the master selected, the device only hears the shared writes; the
    // device register write that selects it still counts as addressed to the
    // device selected before.
    Select(0);
    Out(0, kRegCommand, 0xEC);
    Select(1);
    Out(1, kRegSectorCount, 1);
    Out(1, kRegCommand, 0x20);
    EXPECT_EQ(In(1, kRegLbaMid), 0x14);
    EXPECT_EQ(In(1, kRegStatus), kStatusDrdy);
    EXPECT_EQ(AltStatus(1), kStatusDrdy | kStatusDrq);
    EXPECT_EQ(platform::InWord(Base(1)), 0x1234);
    platform::OutWord(Base(1), 7);
    EXPECT_TRUE(machine->Channel(0).InterruptLine());
    platform::OutByte(kPrimaryControl, kControlSrst);
    platform::OutByte(kPrimaryControl, 0);

    const std::vector<std::string> expected = {
        "write 6=160",  "write 6=176", "write 2=1 selected", "command 32", "read 4",
        "read 7",       "data read",            "data write 7",       "reset on",   "reset off",
    };
    EXPECT_EQ(log, expected);

    // The trace holds the real drive's command as written, ended at the
    // first status read that showed it done.
    const auto trace = machine->Trace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].position, 0);
    EXPECT_EQ(trace[1].position, 1);
    EXPECT_EQ(trace[1].command, 0x20);
    EXPECT_EQ(trace[1].sectorCount, 1);
    EXPECT_EQ(trace[1].device, 0xB0);
    EXPECT_TRUE(trace[1].ended);
    EXPECT_EQ(trace[1].status, kStatusDrdy);
    EXPECT_EQ(trace[1].error, 0x21) << "the device's error register";
    EXPECT_EQ(trace[2].kind, sim::TraceEntry::Kind::Reset);
}

// The channel reaches a simulated drive without its device interface; a
// device put in the drive's place must answer instead of the drive it
// replaced.
TEST_F(DevicePositionTest, ADeviceAttachedInPlaceOfASimulatedDriveAnswers) {
    Boot(MachineWith({Drive(0)}));
    Select(0);
    EXPECT_EQ(AltStatus(0), kStatusDrdy | kStatusDsc) << "the simulated drive";
    machine->Channel(0).Attach(0, std::make_unique<RecordingDevice>(&log));
    EXPECT_EQ(AltStatus(0), kStatusDrdy | kStatusDrq);
    EXPECT_EQ(In(0, kRegLbaMid), 0x14);
    EXPECT_EQ(In(0, kRegStatus), kStatusDrdy);
    EXPECT_EQ(log, (std::vector<std::string>{"read 4", "read 7"}));
}

TEST_F(DevicePositionTest, AnEmptyNeighbourShowsTheDevicesShadowRegisters) {
    sim::DriveConfig real;
    real.position = 2;
    real.device = "/dev/sg3";
    sim::MachineOptions options;
    options.deviceFactory = [&](const sim::DeviceRequest&, std::string*) {
        return std::make_unique<RecordingDevice>(&log);
    };
    Boot(MachineWith({real}), options);
    Select(3);
    EXPECT_EQ(In(3, kRegLbaHigh), 0x25);
    EXPECT_EQ(In(3, kRegStatus), 0x00);
}

}  // namespace
