// The pass-through drive on the register interface, against a fake SG_IO:
// what the channel reads after each kind of command, the two data phases,
// and the drive's state after a time-out, a transport failure and a reset.
#include <gtest/gtest.h>

#include "fake_transport.h"
#include "passthrough/ata_opcodes.h"
#include "passthrough/passthrough_drive.h"
#include "passthrough/sense_data.h"

namespace passthrough {
namespace {

using testing::DescriptorSense;
using testing::FakeTransport;
using testing::Good;
using testing::WithSense;

constexpr uint8_t kRegFeatures = 1;
constexpr uint8_t kRegSectorCount = 2;
constexpr uint8_t kRegLbaLow = 3;
constexpr uint8_t kRegLbaMid = 4;
constexpr uint8_t kRegLbaHigh = 5;
constexpr uint8_t kRegDevice = 6;
constexpr uint8_t kRegStatus = 7;

// Writes the task file in the order the command layer does, then the command.
void IssueTo(PassthroughDrive& drive, const platform::TaskFile& tf) {
    drive.WriteRegister(kRegFeatures, tf.features, true);
    drive.WriteRegister(kRegSectorCount, tf.sectorCount, true);
    drive.WriteRegister(kRegLbaLow, tf.lbaLow, true);
    drive.WriteRegister(kRegLbaMid, tf.lbaMid, true);
    drive.WriteRegister(kRegLbaHigh, tf.lbaHigh, true);
    drive.WriteRegister(kRegDevice, tf.device, true);
    drive.WriteCommand(tf.command);
}

void WriteOneSector(PassthroughDrive& drive) {
    for (int word = 0; word < 256; ++word) drive.WriteData(0);
}

class DriveFixture : public ::testing::Test {
protected:
    void Issue(const platform::TaskFile& tf) { IssueTo(drive, tf); }
    platform::ResultRegisters ReadBack() {
        return {drive.ReadRegister(kRegFeatures), drive.ReadRegister(kRegSectorCount),
                drive.ReadRegister(kRegLbaLow),   drive.ReadRegister(kRegLbaMid),
                drive.ReadRegister(kRegLbaHigh),  drive.ReadRegister(kRegDevice),
                drive.ReadRegister(kRegStatus)};
    }

    sim::Clock clock{0, 0, false};
    FakeTransport transport;
    SatDevice sat{transport};
    PassthroughDrive drive{clock, sat};
};

void ExpectRegisters(const platform::ResultRegisters& got, const platform::ResultRegisters& want) {
    EXPECT_EQ(got.error, want.error);
    EXPECT_EQ(got.sectorCount, want.sectorCount);
    EXPECT_EQ(got.lbaLow, want.lbaLow);
    EXPECT_EQ(got.lbaMid, want.lbaMid);
    EXPECT_EQ(got.lbaHigh, want.lbaHigh);
    EXPECT_EQ(got.device, want.device);
    EXPECT_EQ(got.status, want.status);
}

TEST_F(DriveFixture, NonDataCommandAnswersWithTheDrivesRegisters) {
    // SMART RETURN STATUS of a drive past a threshold: the LBA pair changes.
    transport.Queue({WithSense(DescriptorSense(kSenseKeyRecoveredError, 0x00, 0x1D,
                                               {0x00, 0x00, 0x00, 0xF4, 0x2C, 0x00, 0x50})),
                     {}});
    Issue({kSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xB0, kCmdSmart});
    ExpectRegisters(ReadBack(), {0x00, 0x00, 0x00, 0xF4, 0x2C, 0x10, 0x50});
    ASSERT_EQ(transport.Requests().size(), 1u);
    EXPECT_EQ(transport.Requests()[0].cdb[2] & 0x20, 0x20);  // registers asked for
}

TEST_F(DriveFixture, FailedCommandShowsErrAndTheFailingLba) {
    transport.Queue({WithSense(DescriptorSense(kSenseKeyMediumError, 0x11, 0x04,
                                               {0x40, 0x9C, 0x64, 0x32, 0x10, 0xE0, 0x51})),
                     {}});
    Issue({0, 0x00, 0x00, 0x32, 0x10, 0xE0, kCmdReadVerify});
    ExpectRegisters(ReadBack(), {0x40, 0x9C, 0x64, 0x32, 0x10, 0xE0, 0x51});
}

TEST_F(DriveFixture, DataInIsOneTransferDrainedUnderDrq) {
    std::vector<uint8_t> sectors(2 * 512);
    for (size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<uint8_t>(i * 7);
    transport.Queue({Good(), sectors});
    Issue({0, 2, 0x10, 0, 0, 0xE0, kCmdReadSectors});
    ASSERT_EQ(transport.Requests().size(), 1u);
    EXPECT_EQ(transport.Requests()[0].direction, DataDirection::FromDevice);
    EXPECT_EQ(transport.Requests()[0].cdb[2] & 0x20, 0);  // no CK_COND on data-in
    for (size_t word = 0; word < 512; ++word) {
        ASSERT_EQ(drive.ReadAltStatus(), kStatusReady | kStatusDrq) << word;
        const uint16_t value = drive.ReadData();
        ASSERT_EQ(value, sectors[2 * word] | sectors[2 * word + 1] << 8) << word;
    }
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady);
    EXPECT_EQ(transport.Requests().size(), 1u);
}

TEST_F(DriveFixture, DataOutIsSentAfterTheLastBlock) {
    // The vendor log write: two sectors with a sector count of 1.
    Issue({0xA0, 1, 0, 0, 0, 0xA0, kCmdVendorLogWrite});
    EXPECT_TRUE(transport.Requests().empty());
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusDrq);
    for (uint16_t word = 0; word < 512; ++word) {
        ASSERT_TRUE(transport.Requests().empty()) << word;
        drive.WriteData(static_cast<uint16_t>(0xA500 + word));
    }
    ASSERT_EQ(transport.Requests().size(), 1u);
    const auto& sent = transport.Requests()[0];
    EXPECT_EQ(sent.direction, DataDirection::ToDevice);
    ASSERT_EQ(sent.data.size(), 1024u);
    EXPECT_EQ(sent.data[0], 0x00);
    EXPECT_EQ(sent.data[1], 0xA5);
    EXPECT_EQ(sent.data[1022], 0xFF);
    EXPECT_EQ(sent.data[1023], 0xA6);
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady);
}

TEST_F(DriveFixture, VendorReadLengthComesFromTheTableNotTheCount) {
    transport.Queue({Good(), std::vector<uint8_t>(8 * 512, 0x5A)});
    Issue({kPageErrorList31, 0x01, 0, 0, 0, 0xA0, kCmdVendorReadPages});
    EXPECT_EQ(transport.Requests()[0].dataLength, 8u * 512);
    int words = 0;
    while (drive.ReadAltStatus() & kStatusDrq) {
        drive.ReadData();
        ++words;
    }
    EXPECT_EQ(words, 8 * 256);
}

TEST_F(DriveFixture, UnknownCommandIsAbortedWithoutReachingTheDrive) {
    Issue({0, 1, 0, 0, 0, 0xE0, 0x22});  // READ LONG
    EXPECT_TRUE(transport.Requests().empty());
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    EXPECT_EQ(drive.ReadRegister(kRegFeatures), kErrorAbrt);
    Issue({0x77, 0, 0, 0, 0, 0xA0, kCmdVendorReadPages});  // a page of unknown length
    EXPECT_TRUE(transport.Requests().empty());
}

// A poll of the status, as the command layer's wait does, until BSY clears
// or `limitNs` of machine time have passed.
bool BusyFor(sim::Clock& clock, PassthroughDrive& drive, uint64_t limitNs) {
    const uint64_t start = clock.Now();
    while (clock.Now() - start < limitNs) {
        if (!(drive.ReadAltStatus() & kStatusBsy)) return false;
    }
    return true;
}

TEST_F(DriveFixture, TimeOutKeepsTheDriveBusyForTheCallersLimitThenAborted) {
    transport.Queue({WithSense(testing::FixedPlainSense(kSenseKeyAbortedCommand, 0),
                               2'000'000'000ull),
                     {}});
    Issue({0, 1, 0, 0, 0, 0xA0, kCmdIdentify});
    EXPECT_EQ(transport.Requests()[0].timeoutMs, kProbeTimeoutMs);
    EXPECT_EQ(clock.Now(), 2'000'000'000ull);  // the time spent in the kernel
    EXPECT_TRUE(BusyFor(clock, drive, 2'400'000'000ull));
    // A command written while busy is not taken.
    drive.WriteCommand(kCmdIdentify);
    EXPECT_EQ(transport.Requests().size(), 1u);
    EXPECT_FALSE(BusyFor(clock, drive, 200'000'000ull));
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    EXPECT_EQ(drive.ReadRegister(kRegFeatures), kErrorAbrt);
}

TEST_F(DriveFixture, TransportFailureReadsAbortedAtOnce) {
    transport.Queue({WithSense(testing::FixedPlainSense(kSenseKeyAbortedCommand, 0), 5'000'000ull),
                     {}});
    Issue({0, 1, 0, 0, 0, 0xA0, kCmdIdentify});
    EXPECT_EQ(drive.ReadAltStatus(), kStatusReady | kStatusErr);
    EXPECT_EQ(drive.ReadRegister(kRegFeatures), kErrorAbrt);
    EXPECT_EQ(drive.ReadData(), 0xFFFF);  // no data phase
}

TEST_F(DriveFixture, ResetEndsAHangAndShowsTheSignature) {
    transport.Queue({WithSense(testing::FixedPlainSense(kSenseKeyAbortedCommand, 0),
                               60'000'000'000ull),
                     {}});
    Issue({0, 0, 0, 0, 0, 0xE0, kCmdReadVerify});
    EXPECT_TRUE(drive.ReadAltStatus() & kStatusBsy);
    drive.SetReset(true);
    EXPECT_TRUE(drive.ReadAltStatus() & kStatusBsy);
    drive.SetReset(false);
    ExpectRegisters(ReadBack(), {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x50});
}

TEST_F(DriveFixture, SlaveKeepsItsSelectBitAndReadySeekCompleteIsShown) {
    // A drive of today answers 40h: the device-select bit and DSC are the
    // legacy interface's.
    transport.Queue({WithSense(DescriptorSense(kSenseKeyRecoveredError, 0x00, 0x1D,
                                               {0, 0, 0x01, 0, 0, 0xA0, 0x40})),
                     {}});
    Issue({0x55, 0, 0x01, 0, 0, 0xB0, kCmdSetFeatures});
    EXPECT_EQ(drive.ReadRegister(kRegDevice), 0xB0);
    EXPECT_EQ(drive.ReadRegister(kRegStatus), 0x50);
}

TEST_F(DriveFixture, UserSectorsAreWrittenOnlyWhereTheDriveReportedAFailure) {
    // Nothing failed yet: a write of sector 1234h is refused.
    Issue({0, 1, 0x34, 0x12, 0x00, 0xE0, kCmdWriteSectors});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    // A scan from 1200h fails at 1234h, as the drive says.
    transport.Queue({WithSense(DescriptorSense(kSenseKeyMediumError, 0x11, 0x04,
                                               {0x40, 0x00, 0x34, 0x12, 0x00, 0xE0, 0x51})),
                     {}});
    Issue({0, 0x00, 0x00, 0x12, 0x00, 0xE0, kCmdReadVerify});
    // The start of the scan was not reported, nor two sectors from 1234h.
    Issue({0, 1, 0x00, 0x12, 0x00, 0xE0, kCmdWriteSectors});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    Issue({0, 2, 0x34, 0x12, 0x00, 0xE0, kCmdWriteSectors});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    EXPECT_EQ(transport.Requests().size(), 1u);
    // The reported sector itself is rewritten.
    Issue({0, 1, 0x34, 0x12, 0x00, 0xE0, kCmdWriteSectors});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusDrq);
    WriteOneSector(drive);
    ASSERT_EQ(transport.Requests().size(), 2u);
    EXPECT_EQ(transport.Requests()[1].cdb[14], kCmdWriteSectors);
}

TEST_F(DriveFixture, AFailureWithoutTheDrivesAddressAllowsNoWrite) {
    // Fixed sense without registers or INFORMATION: the LBA registers read
    // what was written, which is not where the drive failed.
    transport.Queue({WithSense(testing::FixedPlainSense(kSenseKeyMediumError, 0x11)), {}});
    Issue({0, 0x00, 0x00, 0x10, 0x00, 0xE0, kCmdReadVerify});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    Issue({0, 1, 0x00, 0x10, 0x00, 0xE0, kCmdWriteSectors});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    EXPECT_EQ(transport.Requests().size(), 1u);
}

// After a READ VERIFY of 1000h..10FFh failed, which single-sector WRITE
// SECTORS reach the drive: only the sector the failed read's own registers
// named unreadable (UNC) inside its range, whatever form the sense takes.
TEST(PassthroughGuard, OnlyTheSectorAFailedReadNamedUnreadableBecomesWritable) {
    const platform::ResultRegisters unc1050 = {kErrorUnc, 0x00, 0x50, 0x10, 0x00, 0xE0, 0x51};
    const auto at = [](platform::ResultRegisters r, uint32_t lba) {
        r.lbaLow = static_cast<uint8_t>(lba);
        r.lbaMid = static_cast<uint8_t>(lba >> 8);
        r.lbaHigh = static_cast<uint8_t>(lba >> 16);
        r.device = static_cast<uint8_t>(0xE0 | (lba >> 24));
        return r;
    };
    const auto descriptor = [](const platform::ResultRegisters& r) {
        return testing::DescriptorSense(kSenseKeyMediumError, 0x11, 0x04, r);
    };
    platform::ResultRegisters abrt1050 = unc1050;
    abrt1050.error = kErrorAbrt;
    const struct {
        const char* name;
        uint8_t command;
        std::vector<uint32_t> writable;
        std::vector<uint8_t> sense;
    } cases[] = {
        {"descriptor sense, UNC inside", kCmdReadVerify, {0x1050}, descriptor(unc1050)},
        {"descriptor sense, the range's last sector",
         kCmdReadVerify,
         {0x10FF},
         descriptor(at(unc1050, 0x10FF))},
        {"descriptor sense, LBA registers 0", kCmdReadVerify, {}, descriptor(at(unc1050, 0))},
        {"descriptor sense, the sector after the range",
         kCmdReadVerify,
         {},
         descriptor(at(unc1050, 0x1100))},
        {"descriptor sense, the sector before the range",
         kCmdReadVerify,
         {},
         descriptor(at(unc1050, 0xFFF))},
        {"descriptor sense, ABRT only", kCmdReadVerify, {}, descriptor(abrt1050)},
        {"fixed SAT sense, UNC inside",
         kCmdReadVerify,
         {0x1050},
         testing::FixedSatSense(kSenseKeyMediumError, unc1050)},
        {"fixed SAT sense, ABRT only",
         kCmdReadVerify,
         {},
         testing::FixedSatSense(kSenseKeyAbortedCommand, abrt1050)},
        {"fixed sense, INFORMATION inside",
         kCmdReadVerify,
         {0x1050},
         testing::FixedPlainSense(kSenseKeyMediumError, 0x11, 0x1050)},
        {"fixed sense, INFORMATION far outside",
         kCmdReadVerify,
         {},
         testing::FixedPlainSense(kSenseKeyMediumError, 0x11, 0x0FFFFFFF)},
        {"a SEEK, not a read", kCmdSeek, {}, descriptor(unc1050)},
    };
    const uint32_t tried[] = {0, 0xFFF, 0x1000, 0x1050, 0x10FF, 0x1100, 0x0FFFFFFF};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Clock clock{0, 0, false};
        FakeTransport transport;
        SatDevice sat{transport};
        PassthroughDrive drive{clock, sat};
        transport.Queue({WithSense(c.sense), {}});
        IssueTo(drive, {0, 0x00, 0x00, 0x10, 0x00, 0xE0, c.command});
        std::vector<uint32_t> writable;
        for (uint32_t lba : tried) {
            IssueTo(drive, {0, 1, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
                            static_cast<uint8_t>(lba >> 16),
                            static_cast<uint8_t>(0xE0 | (lba >> 24)), kCmdWriteSectors});
            if (drive.ReadRegister(kRegStatus) & kStatusErr) continue;
            writable.push_back(lba);
            WriteOneSector(drive);
        }
        EXPECT_EQ(writable, c.writable);
        EXPECT_EQ(transport.Requests().size(), 1 + c.writable.size());
    }
}

// A read-back that ends GOOD but moved fewer bytes than asked fails as a
// drive's abort; one whose transport says nothing of it brings FFh bytes,
// never the sector written just before.
TEST_F(DriveFixture, AShortReadBackIsNoData) {
    transport.Queue({WithSense(DescriptorSense(kSenseKeyMediumError, 0x11, 0x04,
                                               {kErrorUnc, 0x00, 0x34, 0x12, 0x00, 0xE0, 0x51})),
                     {}});
    transport.Queue({Good(), {}});  // the write
    ScsiResult shortRead = Good();
    shortRead.residual = 512;
    transport.Queue({shortRead, {}});
    Issue({0, 0x00, 0x00, 0x12, 0x00, 0xE0, kCmdReadVerify});
    Issue({0, 1, 0x34, 0x12, 0x00, 0xE0, kCmdWriteSectors});
    WriteOneSector(drive);
    ASSERT_EQ(drive.ReadRegister(kRegStatus) & kStatusErr, 0);

    Issue({0, 1, 0x34, 0x12, 0x00, 0xE0, kCmdReadSectors});
    EXPECT_EQ(drive.ReadRegister(kRegStatus), kStatusReady | kStatusErr);
    EXPECT_EQ(drive.ReadRegister(kRegFeatures), kErrorAbrt);

    transport.Queue({Good(), {}});  // nothing moved, nothing said
    Issue({0, 1, 0x34, 0x12, 0x00, 0xE0, kCmdReadSectors});
    ASSERT_EQ(drive.ReadRegister(kRegStatus) & kStatusDrq, kStatusDrq);
    EXPECT_EQ(drive.ReadData(), 0xFFFF);
}

}  // namespace
}  // namespace passthrough
