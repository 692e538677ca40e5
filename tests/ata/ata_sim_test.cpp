// The command layer against simulated drives: data phases, device errors,
// faults and time limits in machine time.  Every test that ends normally
// also checks that the drive saw no protocol violation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ata/ata.h"
#include "ata/ata_registers.h"
#include "sim/drive/ata_drive.h"
#include "support/sim_fixture.h"
#include "support/ata_wire.h"

namespace {

using namespace ata;

constexpr uint32_t kReadSize = CAta::kReadBufferBytes;
constexpr uint32_t kWriteSize = CAta::kWriteBufferBytes;
constexpr uint32_t kSectors = 1000000;
constexpr uint8_t kBehindPhase = 0xEE;  // fills the read buffer where no data may land

// Runs one CAta against a simulated machine. BootDrive starts the machine and allocates the
// buffers, LoadMedia fills the task file, and the test issues the command and compares the read
// buffer with what OnDisk takes straight from the drive's store. A test that boots once per case
// calls FreeBuffers first, because the old buffers belong to the machine about to be replaced.
class AtaSimTest : public test::SimFixture {
protected:
    // One drive at `position` (the others empty).
    void BootDrive(int position, std::vector<std::string> faults = {},
                   std::vector<uint32_t> badSectors = {},
                   const std::string& startTime = "2026-12-16 09:00:00") {
        // Positions count across the channels: position / 2 is the channel and an odd position is
        // the slave, so 0 is the master on channel 0 and 3 the slave on channel 1.
        sim::DriveConfig drive;
        drive.position = position;
        drive.model = "ZORVALE ZV3160A";
        drive.serial = "ATA-TEST-1";
        drive.firmware = "FW10";
        drive.sectors = kSectors;
        drive.faults = std::move(faults);
        drive.badSectors = std::move(badSectors);
        sim::MachineConfig config;
        config.startTime = startTime;
        config.memoryBytes = 1 << 20;
        config.drives.push_back(drive);
        Boot(config);
        booted_ = true;
        ASSERT_TRUE(ata.AllocateBuffers(kReadSize, kWriteSize));
        // Every byte a later read does not reach still holds EEh, which is how the tests tell that
        // a data phase stopped where it should.
        std::fill(ata.readBuffer, ata.readBuffer + kReadSize, kBehindPhase);
    }
    void TearDown() override {
        // A fatal failure may have cut a command short in the middle of a phase, so the protocol
        // check would only add noise to the real failure; without a boot there is no drive to ask.
        if (booted_ && !HasFatalFailure()) {
            ExpectNoProtocolViolations();
        }
        ata.FreeBuffers();  // through the machine, before it goes
        test::SimFixture::TearDown();
    }
    // Builds the device register: the LBA mode base, the slave bit for an odd position, and bits
    // 24 to 27 of the sector address in the low four bits.
    static uint8_t Lba(int position, uint32_t lba) {
        return static_cast<uint8_t>(kDeviceLbaBase | (position % 2 ? kDeviceSlave : 0) |
                                    ((lba >> 24) & 0x0F));
    }
    // Spreads the low 24 bits of the address over three registers; 5000 is 1388h, so low gets 88h,
    // mid 13h and high 0. The channel is not part of the task file, so the caller has to pass
    // position / 2 to IssueCommand.
    void LoadMedia(int position, uint8_t command, uint32_t lba, uint8_t count) {
        ata.LoadTaskFile(0, count, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
                         static_cast<uint8_t>(lba >> 16), Lba(position, lba), command);
    }
    // Reads the sectors without going through the command layer, so a comparison with it does not
    // rest on the code under test.
    std::vector<uint8_t> OnDisk(int position, uint32_t lba, uint32_t sectors) {
        std::vector<uint8_t> data(sectors * kSectorBytes);
        for (uint32_t k = 0; k < sectors; ++k) {
            machine->DriveAt(position)->Store().ReadSector(lba + k, data.data() + k * kSectorBytes);
        }
        return data;
    }
    // Leaves the pattern both in the write buffer and on the disk. The sector count must fit the
    // write buffer, which holds 64 sectors.
    void WritePattern(int position, uint32_t lba, uint8_t sectors, uint8_t seed) {
        for (uint32_t i = 0; i < sectors * kSectorBytes; ++i) {
            // i * 13 alone repeats every 256 bytes and would make all sectors equal. Adding the
            // sector index shifts each one: with seed 0, sector 0 starts with 0 and sector 1 with
            // 1, so swapped or repeated sectors show up.
            ata.writeBuffer[i] = static_cast<uint8_t>(i * 13 + seed + i / kSectorBytes);
        }
        LoadMedia(position, wire::kOpWriteSectors, lba, sectors);
        ASSERT_TRUE(ata.IssueCommand(position / 2, CAta::DataOut)) << ata.errorText;
    }
    std::vector<uint8_t> Read(uint32_t bytes) {
        return std::vector<uint8_t>(ata.readBuffer, ata.readBuffer + bytes);
    }
    // Measures simulated time, so a wait of 100 s is checked to the fraction of a second however
    // long the test itself runs.
    double SecondsSince(uint64_t start) {
        return static_cast<double>(machine->GetClock().Now() - start) / sim::kNsPerSecond;
    }

    // One object serves a whole test, so a setting changed for one case can still hold in the
    // next; the loops set or clear such settings themselves.
    CAta ata;
    bool booted_ = false;
};

// Positions 0 and 3 together cover both channels and both the master and the slave role.
TEST_F(AtaSimTest, SixtyFourSectorsOutAndBackInOrderOnBothChannels) {
    for (int position : {0, 3}) {
        SCOPED_TRACE("position " + std::to_string(position));
        ata.FreeBuffers();
        BootDrive(position);
        WritePattern(position, 5000, 64, static_cast<uint8_t>(position));
        EXPECT_EQ(OnDisk(position, 5000, 64),
                  std::vector<uint8_t>(ata.writeBuffer, ata.writeBuffer + kWriteSize));
        LoadMedia(position, wire::kOpReadSectors, 5000, 64);
        ASSERT_TRUE(ata.IssueCommand(position / 2, CAta::DataIn)) << ata.errorText;
        EXPECT_EQ(Read(kWriteSize), OnDisk(position, 5000, 64));
        // The read buffer is larger than the 32768 bytes of 64 sectors, so the byte at that offset
        // exists and must still hold the fill value.
        EXPECT_EQ(ata.readBuffer[kWriteSize], kBehindPhase);
        EXPECT_EQ(ata.remainingSectors, 0);
        EXPECT_EQ(ata.multipleCount, 1);
        EXPECT_EQ(ata.status & (kStatusBsy | kStatusDrq | kStatusErr), 0);
        // Checked inside the loop because the next BootDrive replaces the machine; TearDown sees
        // only the last one.
        ExpectNoProtocolViolations();
    }
}

// IDENTIFY and the SMART reads move one sector whatever the count register
// holds (SMART READ DATA is sent with DCh there).  The model text is stored
// two characters per word, the first in the high byte.
TEST_F(AtaSimTest, OneSectorCommandsMoveExactly512Bytes) {
    struct Case {
        const char* name;
        uint8_t features, sectorCount, lbaMid, lbaHigh, command;
    } const cases[] = {
        {"IDENTIFY, count 1", 0, 1, 0, 0, wire::kOpIdentify},
        {"IDENTIFY, count 0", 0, 0, 0, 0, wire::kOpIdentify},
        {"SMART READ DATA, count DCh", wire::kSubSmartReadData, 0xDC, wire::kSmartKeyMid, wire::kSmartKeyHigh,
         wire::kOpSmart},
        {"SMART READ THRESHOLDS, count 1", wire::kSubSmartReadThresholds, 1, wire::kSmartKeyMid, wire::kSmartKeyHigh,
         wire::kOpSmart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        // Position 1 is the slave on channel 0, which is why the task file below sets the slave
        // bit and the command goes to channel 0.
        BootDrive(1);
        ata.LoadTaskFile(c.features, c.sectorCount, 1, c.lbaMid, c.lbaHigh,
                         kDeviceChsBase | kDeviceSlave, c.command);
        ASSERT_TRUE(ata.IssueCommand(0, CAta::DataIn)) << ata.errorText;
        // The first byte shows that data arrived, the byte at offset 512 that it was no more than
        // one sector.
        EXPECT_NE(ata.readBuffer[0], kBehindPhase);
        EXPECT_EQ(ata.readBuffer[kSectorBytes], kBehindPhase);
        if (c.command == wire::kOpIdentify) {
            // Word 27 holds "ZO": 'Z' in its high byte.
            EXPECT_EQ(std::string(ata.readBuffer + 54, ata.readBuffer + 58), "OZVR");
        }
        ExpectNoProtocolViolations();
    }
}

TEST_F(AtaSimTest, LongTransferCarriesTheCheckBytesBehindTheSector) {
    BootDrive(0);
    const uint8_t check[] = {0x5A, 0xC3, 0x0F, 0xF0};
    for (uint32_t i = 0; i < kSectorBytes; ++i) {
        ata.writeBuffer[i] = static_cast<uint8_t>(i ^ 0x55);
    }
    // The check bytes go to offsets 512 to 515, where a long write picks them up after the sector.
    std::copy(check, check + 4, ata.writeBuffer + kSectorBytes);
    LoadMedia(0, wire::kOpWriteLong, 777, 1);
    ASSERT_TRUE(ata.IssueCommand(0, CAta::DataOut)) << ata.errorText;
    // The flag must be off again once the command ends, or the next ordinary transfer would be
    // handled as a long one.
    EXPECT_FALSE(ata.longTransfer);
    EXPECT_EQ(OnDisk(0, 777, 1), std::vector<uint8_t>(ata.writeBuffer, ata.writeBuffer + 512));

    LoadMedia(0, wire::kOpReadLong, 777, 1);
    ASSERT_TRUE(ata.IssueCommand(0, CAta::DataIn)) << ata.errorText;
    EXPECT_FALSE(ata.longTransfer);
    EXPECT_EQ(Read(kSectorBytes), OnDisk(0, 777, 1));
    // Comparing 516 bytes shows that the drive hands the check bytes back as they were sent; they
    // do not match the data by any calculation here.
    EXPECT_EQ(Read(kSectorBytes + 4), std::vector<uint8_t>(ata.writeBuffer, ata.writeBuffer + 516));
    EXPECT_EQ(ata.readBuffer[kSectorBytes + 4], kBehindPhase);
}

// Drives that end a data phase differently from what was asked.
struct PhaseFaultCase {
    const char* name;
    std::vector<std::string> faults;
    std::vector<uint32_t> badSectors;
    bool explicitMode;
    uint16_t explicitCount;
    bool expectOk;
    uint8_t expectKind;
    const char* expectText;
    uint32_t expectSectorsMoved;  // that arrived intact from the disk
    int32_t expectFailingLba;     // -1: not checked
};

// Each case asks for four sectors from LBA 9000 and checks three things: the verdict, how many
// sectors arrived intact, and that nothing was stored behind them.
TEST_F(AtaSimTest, DataInPhasesEndingEarlyOrLateOrWithAnError) {
    const uint32_t lba = 9000;
    const PhaseFaultCase cases[] = {
        {"DRQ kept after the last block: overrun although all data came", {"drq-kept"}, {},
         false, 0, false, CAta::KindDataOverrun, "Data Overrun", 4, -1},
        {"DRQ dropped after the first block: success with less data", {"drq-dropped"}, {},
         false, 0, true, CAta::KindNone, "", 1, -1},
        {"ERR after the first block", {"err-mid-phase"}, {}, false, 0, false,
         CAta::KindDeviceError, "Uncorrectable Error", 1, lba + 1},
        {"unreadable third sector", {}, {lba + 2}, false, 0, false, CAta::KindDeviceError,
         "Uncorrectable Error", 2, lba + 2},
        {"explicit 8 against a count of 4: the drive stops after 4", {}, {}, true, 8, true,
         CAta::KindNone, "", 4, -1},
        {"explicit 2 against a count of 4: the drive still offers data", {}, {}, true, 2, false,
         CAta::KindDataOverrun, "Data Overrun", 2, -1},
    };
    for (const PhaseFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        BootDrive(0, c.faults, c.badSectors);
        if (c.badSectors.empty()) {  // writing would repair an unreadable sector
            WritePattern(0, lba, 4, 0x3C);
        }
        std::fill(ata.readBuffer, ata.readBuffer + kReadSize, kBehindPhase);
        ata.explicitCountMode = c.explicitMode;
        ata.explicitCount = c.explicitCount;
        LoadMedia(0, wire::kOpReadSectors, lba, 4);
        EXPECT_EQ(ata.IssueCommand(0, CAta::DataIn), c.expectOk);
        // The object is shared, and the next case's WritePattern runs before the mode is set
        // again. After the case with explicit 8, its write of 4 sectors would otherwise be asked
        // for 8.
        ata.explicitCountMode = false;
        EXPECT_EQ(ata.errorKind, c.expectKind);
        EXPECT_STREQ(ata.errorText, c.expectText);
        const uint32_t moved = c.expectSectorsMoved * kSectorBytes;
        EXPECT_EQ(Read(moved), OnDisk(0, lba, c.expectSectorsMoved));
        EXPECT_EQ(ata.readBuffer[moved], kBehindPhase);
        if (c.expectFailingLba >= 0) {
            // Puts the failing address together again from the result fields, the reverse of
            // LoadMedia: low 29h and mid 23h with the rest 0 give 2329h, which is 9001.
            uint32_t reported = ata.resultLbaLow | (ata.resultLbaMid << 8) |
                                (ata.resultLbaHigh << 16) | ((ata.resultDevice & 0x0F) << 24);
            EXPECT_EQ(reported, static_cast<uint32_t>(c.expectFailingLba));
            EXPECT_EQ(ata.errorRegister, kErrorUnc);
        }
        ExpectNoProtocolViolations();
    }
}

// Position 2 is the master on channel 1. The three commands share one drive, so each must replace
// the outcome of the one before.
TEST_F(AtaSimTest, DeviceErrorsOfNonDataCommandsLeaveTheRegisters) {
    BootDrive(2, {}, {4242});
    ata.LoadTaskFile(0, 0, 0, 0, 0, kDeviceChsBase, wire::kOpUnknown);
    EXPECT_FALSE(ata.IssueCommand(1, CAta::NonData));
    EXPECT_EQ(ata.errorKind, CAta::KindDeviceError);
    EXPECT_STREQ(ata.errorText, "Aborted Command");
    EXPECT_EQ(ata.errorRegister, kErrorAbrt);
    EXPECT_EQ(ata.TaskFile.command, wire::kOpUnknown) << "the image is left as it was";

    // The range 4200 to 4299 contains the unreadable sector 4242, and the drive reports that
    // address rather than the start of the range. 4242 is 1092h, so the low and mid fields are
    // enough to hold it.
    LoadMedia(2, wire::kOpReadVerify, 4200, 100);
    EXPECT_FALSE(ata.IssueCommand(1, CAta::NonData));
    EXPECT_STREQ(ata.errorText, "Uncorrectable Error");
    EXPECT_EQ(ata.resultLbaLow | (ata.resultLbaMid << 8), 4242);

    // The range 4300 to 4399 lies behind the bad sector. Success must also clear the error kind
    // and text left by the failed verify.
    LoadMedia(2, wire::kOpReadVerify, 4300, 100);
    EXPECT_TRUE(ata.IssueCommand(1, CAta::NonData));
    EXPECT_EQ(ata.errorKind, CAta::KindNone);
    EXPECT_EQ(ata.errorText[0], '\0');
}

// A drive within its SMART thresholds returns the two key bytes unchanged in the mid and high LBA
// registers, so the answer is found there and not in the error state.
TEST_F(AtaSimTest, SmartReturnStatusLeavesTheDrivesAnswerInTheResultFields) {
    BootDrive(0);
    ata.LoadTaskFile(wire::kSubSmartReturnStatus, 0, 0, wire::kSmartKeyMid, wire::kSmartKeyHigh, kDeviceChsBase, wire::kOpSmart);
    ASSERT_TRUE(ata.IssueCommand(0, CAta::NonData)) << ata.errorText;
    EXPECT_EQ(ata.resultLbaMid, wire::kSmartKeyMid);
    EXPECT_EQ(ata.resultLbaHigh, wire::kSmartKeyHigh);
}

// Time limits measured on the machine clock.  A limit is counted in whole
// ticks from a reading taken anywhere inside a tick, so it may end up to one
// tick (55 ms) early.
struct LimitCase {
    const char* name;
    int position;
    std::vector<std::string> faults;
    const char* startTime;
    // 0 means no limit: the wait goes on until the drive answers.
    uint16_t timeoutSeconds;
    uint8_t expectKind;
    const char* expectText;
    // The lower bound is the limit less one tick, 60 - 0.055 = 59.945, rounded down to 59.94. The
    // upper bound leaves about 0.2 s for the polling and the command itself.
    double minSeconds, maxSeconds;
    bool crossesMidnight;
};

TEST_F(AtaSimTest, WaitsGiveUpJustOverTheLimitAndNotBefore) {
    const LimitCase cases[] = {
        {"busy drive, 60 s", 0, {"busy-forever"}, "2026-12-16 09:00:00", 60,
         CAta::KindBsyClearTimeout, "BSY Clear Timeout", 59.94, 60.2, false},
        {"busy drive while probing, 2 s", 2, {"busy-forever"}, "2026-12-16 09:00:00", 2,
         CAta::KindBsyClearTimeout, "BSY Clear Timeout", 1.94, 2.2, false},
        {"busy drive across midnight", 0, {"busy-forever"}, "2026-12-16 23:59:30", 60,
         CAta::KindBsyClearTimeout, "BSY Clear Timeout", 59.94, 60.2, true},
        {"never ready", 0, {"never-ready"}, "2026-12-16 09:00:00", 2, CAta::KindDeviceNotReady,
         "Device Not Ready", 1.94, 2.2, false},
        {"device fault", 3, {"device-fault"}, "2026-12-16 09:00:00", 2,
         CAta::KindDeviceNotReady, "Device Not Ready", 1.94, 2.2, false},
        {"command busy for 100 s, 60 s limit", 0, {"command-timeout"}, "2026-12-16 09:00:00",
         60, CAta::KindBsyClearTimeout, "BSY Clear Timeout", 59.94, 60.2, false},
        {"command busy for 100 s, no limit: waits it out", 0, {"command-timeout"},
         "2026-12-16 09:00:00", 0, CAta::KindDeviceError, nullptr, 100.0, 100.2, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ata.FreeBuffers();
        BootDrive(c.position, c.faults, {}, c.startTime);
        ata.timeoutSeconds = c.timeoutSeconds;
        // A verify moves no data, so the time measured is spent in the waits before and after the
        // command.
        LoadMedia(c.position, wire::kOpReadVerify, 10, 1);
        const uint64_t start = machine->GetClock().Now();
        const uint32_t startTick = machine->GetClock().TickCount();
        // The case without a limit fails too: the drive answers after 100 s, with a device error
        // instead of a timeout.
        EXPECT_FALSE(ata.IssueCommand(static_cast<uint8_t>(c.position / 2), CAta::NonData));
        const double seconds = SecondsSince(start);
        // The tick count restarts at midnight, so a smaller value at the end proves that the wait
        // ran across it: 60 s from 23:59:30 end at 00:00:30.
        EXPECT_EQ(machine->GetClock().TickCount() < startTick, c.crossesMidnight);
        EXPECT_EQ(ata.errorKind, c.expectKind);
        if (c.expectText != nullptr) {
            EXPECT_STREQ(ata.errorText, c.expectText);
        }
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        ExpectNoProtocolViolations();
    }
}

// Both cases use the same machine, whose only drive is the master on channel 0. The start time is
// taken anew for each, since the clock runs on.
TEST_F(AtaSimTest, EmptyPositionsFailQuickly) {
    BootDrive(0);
    ata.timeoutSeconds = 2;
    struct Case {
        const char* name;
        uint8_t channel;
        uint8_t device;
        uint8_t expectKind;
    } const cases[] = {
        {"no drive on the channel: FFh reads as busy", 1, kDeviceChsBase,
         CAta::KindBsyClearTimeout},
        {"absent slave beside a master: never ready", 0, kDeviceChsBase | kDeviceSlave,
         CAta::KindDeviceNotReady},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ata.LoadTaskFile(0, 1, 1, 0, 0, c.device, wire::kOpIdentify);
        const uint64_t start = machine->GetClock().Now();
        EXPECT_FALSE(ata.IssueCommand(c.channel, CAta::DataIn));
        EXPECT_EQ(ata.errorKind, c.expectKind);
        // Only an upper bound is set: an empty position may fail sooner, but must not take longer
        // than the 2 s limit.
        EXPECT_LE(SecondsSince(start), 2.2);
    }
}

TEST_F(AtaSimTest, SoftResetThenReadyWaitBringsTheDriveBack) {
    BootDrive(2);
    // Set beforehand to show that neither the reset nor a successful ready wait overwrites the
    // error that led to them.
    ata.errorKind = CAta::KindBsyClearTimeout;
    ata.SoftReset(1);
    // The reset bit must not stay set in the device control value, or the drive would be held in
    // reset.
    EXPECT_EQ(ata.deviceControl, kControlNone);
    EXPECT_TRUE(ata.WaitReady(1));
    EXPECT_EQ(ata.errorKind, CAta::KindBsyClearTimeout);
    ata.LoadTaskFile(0, 1, 1, 0, 0, kDeviceChsBase, wire::kOpIdentify);
    EXPECT_TRUE(ata.IssueCommand(1, CAta::DataIn)) << ata.errorText;
}

}  // namespace
