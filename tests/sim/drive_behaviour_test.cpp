// The choices where real drives differ, seen at the ports as a host sees
// them: the classic drive, and the set that answers as QEMU's IDE disk does.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "port_helpers.h"
#include "sim/drive/drive_behaviour.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

constexpr uint32_t kCapacity = 1000;
constexpr uint8_t kReserved = 0x55;  // no drive implements it

sim::DriveConfig DriveOf(const char* set) {
    sim::DriveConfig drive = Drive(0, kCapacity);
    EXPECT_TRUE(sim::BehaviourFromName(set, &drive.behaviour)) << set;
    return drive;
}

struct Expected {
    const char* set;
    uint8_t abortStatus;        // after an aborted command
    uint8_t beyondStatus;       // READ VERIFY at the capacity
    uint8_t beyondError;
    uint8_t verifyLbaLow;       // READ VERIFY 256 at 0: low LBA register after it
    int overTheEndBlocks;       // READ SECTORS of 2 from the last sector
    uint8_t overTheEndError;
    uint16_t dataWithoutDrq;
    uint8_t writeBufferError;   // 0: accepted
};

class DriveBehaviourTest : public test::SimFixture {};

TEST_F(DriveBehaviourTest, EachSetAnswersAsItsDrivesDo) {
    const Expected sets[] = {
        {"classic", 0x51, 0x51, kErrorIdnf, 0xFF, 0, kErrorIdnf, 0xFFFF, 0},
        {"late", 0x41, 0x41, kErrorAbrt, 0xFF, 0, kErrorAbrt, 0xFFFF, 0},
        {"qemu", 0x41, 0x50, 0x00, 0x00, 1, kErrorAbrt, 0x0000, kErrorAbrt},
    };
    for (const Expected& e : sets) {
        SCOPED_TRACE(e.set);
        Boot(MachineWith({DriveOf(e.set)}));
        Result r = RunNonData(0, LbaTask(kReserved, 0, 1));
        EXPECT_EQ(r.status, e.abortStatus);
        EXPECT_EQ(r.error, kErrorAbrt);

        r = RunNonData(0, LbaTask(kCmdReadVerify, kCapacity, 1));
        EXPECT_EQ(r.status, e.beyondStatus);
        EXPECT_EQ(r.error, e.beyondError);

        r = RunNonData(0, LbaTask(kCmdReadVerify, 0, 0));
        EXPECT_EQ(r.status, 0x50);
        EXPECT_EQ(r.lbaLow, e.verifyLbaLow) << "the last sector verified, or the LBA as written";

        std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, kCapacity - 1, 2), 2, &r);
        EXPECT_EQ(data.size(), e.overTheEndBlocks * 512u);
        EXPECT_EQ(r.status & kStatusErr, kStatusErr);
        EXPECT_EQ(r.error, e.overTheEndError);
        EXPECT_EQ(platform::InWord(Base(0)), e.dataWithoutDrq);

        r = RunDataOut(0, Task{0, 1, 0, 0, 0, 0xE0, kCmdWriteBuffer}, std::vector<uint8_t>(512, 7));
        EXPECT_EQ(r.error, e.writeBufferError);
    }
}

TEST_F(DriveBehaviourTest, ExecuteDeviceDiagnosticIsAnsweredByEverySet) {
    for (const auto& [set, device] :
         {std::pair{"classic", 0x00}, std::pair{"late", 0x00}, std::pair{"qemu", 0xA0}}) {
        SCOPED_TRACE(set);
        Boot(MachineWith({DriveOf(set)}));
        RunNonData(0, LbaTask(kCmdReadVerify, 0x12345, 1));
        const Result r = RunNonData(0, LbaTask(kCmdExecuteDiagnostic, 0, 0));
        EXPECT_EQ(r.status, 0x50);
        EXPECT_EQ(r.error, kErrorDiagnosticPassed);
        EXPECT_EQ(r.sectorCount, 1);
        EXPECT_EQ(r.lbaLow, 1);
        EXPECT_EQ(r.lbaMid, 0);
        EXPECT_EQ(r.lbaHigh, 0);
        EXPECT_EQ(r.device, device);
        EXPECT_TRUE(machine->ProtocolViolations().empty()) << machine->ProtocolViolations().front();
    }
}

// The registers seen with the empty device 1 selected, after a READ VERIFY
// of 5 sectors at 300 on device 0 and then after a reset; whether device 0
// is still busy 2 ms after a reset; where the LBA registers stand at the
// first DRQ of READ SECTORS at 10.
struct EmptyAndTransfer {
    const char* set;
    Result afterVerify;  // status, error, count, LBA low, mid, high, device
    Result afterReset;
    bool busy2msAfterReset;
    uint8_t lbaLowAtFirstDrq;
};

auto Fields(const Result& r) {
    return std::tuple(r.status, r.error, r.sectorCount, r.lbaLow, r.lbaMid, r.lbaHigh, r.device);
}

void Pulse() {
    platform::OutByte(kPrimaryControl, kControlSrst);
    platform::OutByte(kPrimaryControl, 0);
}

TEST_F(DriveBehaviourTest, EmptyPositionResetAndTransferRegistersFollowTheSet) {
    const EmptyAndTransfer sets[] = {
        // Device 0 answers for the empty position with its own registers
        // (the last sector verified, 304); the reset selects device 0, which
        // shows its signature.
        {"classic", {0x00, 0x00, 0x00, 0x30, 0x01, 0x00, 0xF0},
         {0x50, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00}, true, 10},
        // The empty position's own copy: what was written, then the empty
        // signature; device 1 stays selected across the reset.
        {"qemu", {0x00, 0x00, 0x05, 0x2C, 0x01, 0x00, 0xF0},
         {0x00, 0x00, 0x01, 0x01, 0xFF, 0xFF, 0xA0}, false, 11},
    };
    for (const EmptyAndTransfer& e : sets) {
        SCOPED_TRACE(e.set);
        Boot(MachineWith({DriveOf(e.set)}));
        RunNonData(0, LbaTask(kCmdReadVerify, 300, 5));
        Select(1, 0xE0);
        EXPECT_EQ(Fields(ReadResult(1)), Fields(e.afterVerify));

        Pulse();
        machine->GetClock().Advance(20 * sim::kNsPerMs);
        EXPECT_EQ(Fields(ReadResult(1)), Fields(e.afterReset));

        Pulse();
        machine->GetClock().Advance(2 * sim::kNsPerMs);
        Select(0, 0xE0);
        EXPECT_EQ(AltStatus(0) & kStatusBsy, e.busy2msAfterReset ? kStatusBsy : 0);
        machine->GetClock().Advance(20 * sim::kNsPerMs);

        Issue(0, LbaTask(kCmdReadSectors, 10, 2));
        WaitNotBusy(0);
        ASSERT_EQ(AltStatus(0) & kStatusDrq, kStatusDrq);
        EXPECT_EQ(In(0, kRegLbaLow), e.lbaLowAtFirstDrq);
    }
}

TEST_F(DriveBehaviourTest, SoftResetSelectsDeviceZeroUnlessTheDriveKeepsTheSelection) {
    for (const auto& [set, selectedAfter, deviceAfter] :
         {std::tuple{"classic", 0, 0x00}, std::tuple{"qemu", 1, 0xA0}}) {
        SCOPED_TRACE(set);
        Boot(MachineWith({DriveOf(set)}));
        Select(1);
        platform::OutByte(kPrimaryControl, kControlSrst);
        platform::OutByte(kPrimaryControl, 0);
        machine->GetClock().Advance(20 * sim::kNsPerMs);  // an absent device 1 shows no BSY to wait on
        EXPECT_EQ(machine->Channel(0).SelectedDevice(), selectedAfter);
        EXPECT_EQ(In(0, kRegStatus), selectedAfter == 0 ? 0x50 : 0x00);
        EXPECT_EQ(In(0, kRegDevice), deviceAfter);
    }
}

TEST_F(DriveBehaviourTest, EmptyChannelFloatsAtTheChosenValue) {
    for (const auto& [value, data] : {std::pair{0xFF, 0xFFFF}, std::pair{0x7F, 0xFF7F}, std::pair{0x00, 0x0000}}) {
        sim::MachineConfig config = MachineWith({Drive(0)});
        config.emptyChannel = static_cast<uint8_t>(value);
        Boot(config);
        for (uint8_t offset = 1; offset <= 7; ++offset) EXPECT_EQ(In(2, offset), value) << int(offset);
        EXPECT_EQ(AltStatus(2), value);
        EXPECT_EQ(platform::InWord(Base(2)), data);
    }
}

}  // namespace
