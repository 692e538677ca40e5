// The standard commands of a simulated drive, through the raw ports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "port_helpers.h"
#include "sim/drive/ata_drive.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;

// DRDY and DSC alone are the status of an idle drive. Tests compare it with EXPECT_EQ, so a stray
// BSY, DF, DRQ or ERR bit fails them too.
constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;
constexpr uint8_t kReadyErr = kStatusDrdy | kStatusDsc | kStatusErr;

// Tests boot through BootDrive, which sets the flag that makes TearDown check the protocol log. A
// test that provokes violations on purpose has to clear machine_booted_ before it ends.
class DriveCommandTest : public test::SimFixture {
protected:
    // The log is checked before the base class tears down. After a failed ASSERT the test body has
    // been left early, perhaps in the middle of a command, so the log is not judged then.
    void TearDown() override {
        if (HasFatalFailure() == false && machine_booted_) ExpectNoProtocolViolations();
        test::SimFixture::TearDown();
    }
    sim::Machine& BootDrive(sim::DriveConfig drive) {
        machine_booted_ = true;
        return Boot(MachineWith({drive}));
    }
    // The status check is not fatal: when IDENTIFY fails, the caller still gets whatever arrived,
    // which can be shorter than 512 bytes.
    std::vector<uint8_t> Identify(int position = 0) {
        Result result{};
        std::vector<uint8_t> data = RunDataIn(position, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify}, 1, &result);
        EXPECT_EQ(result.status, kReady);
        return data;
    }
    bool machine_booted_ = false;
};

// The i / 512 term keeps sectors apart. 512 * 7 is a multiple of 256, so without it each sector
// would hold the same bytes and a swapped sector would go unseen. With seed 0x11, byte 0 is 0x11
// and byte 512 is 0x12.
std::vector<uint8_t> Pattern(size_t sectors, uint8_t seed) {
    std::vector<uint8_t> data(sectors * 512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + seed + i / 512);
    return data;
}

TEST_F(DriveCommandTest, IdentifyCarriesTheConfiguredIdentityInAtaLayout) {
    // The capacity has different digits in both halves, so swapped words show up: word 60 must
    // hold 0xDEF1 and word 61 0x0ABC.
    sim::DriveConfig drive = Drive(0, 0x0ABCDEF1);
    drive.model = "ZORVALE KWN4128EG";
    drive.serial = "SERIAL-42";
    drive.firmware = "FW-7";
    drive.variantByte = 0x25;
    BootDrive(drive);
    std::vector<uint8_t> data = Identify();
    ASSERT_EQ(data.size(), 512u);
    // Lengths are in words of two characters: 20 words make 40 characters, padded with spaces on
    // the right.
    EXPECT_EQ(IdentifyString(data, 27, 20), "ZORVALE KWN4128EG                       ");
    EXPECT_EQ(IdentifyString(data, 10, 10), "SERIAL-42           ");
    EXPECT_EQ(IdentifyString(data, 23, 4), "FW-7    ");
    EXPECT_EQ(Word(data, 60) | (Word(data, 61) << 16), 0x0ABCDEF1);
    // Byte 288 is the low byte of word 144.
    EXPECT_EQ(data[288], 0x25);
    EXPECT_EQ(Word(data, 49) & 0x0200, 0x0200) << "LBA supported";
    EXPECT_EQ(Word(data, 82) & 1, 1) << "SMART supported";
    EXPECT_EQ(Word(data, 22), 4) << "READ LONG check bytes";
    // The sum wraps at 8 bits. Byte 511 is chosen so that the whole block, with the 0xA5 in byte
    // 510, adds up to 0 modulo 256.
    uint8_t sum = 0;
    for (uint8_t byte : data) sum = static_cast<uint8_t>(sum + byte);
    EXPECT_EQ(data[510], 0xA5);
    EXPECT_EQ(sum, 0) << "integrity word checksum";
}

// Walks through the command by hand instead of using RunDataIn, to see the status at each stage:
// BSY, then DRQ with the block waiting, then plain ready once the block has been read.
TEST_F(DriveCommandTest, IdentifyIsOneBlockAndEndsReadyWithoutErrorOrDrq) {
    BootDrive(Drive(0));
    Issue(0, Task{0, 1, 1, 0, 0, 0xA0, kCmdIdentify});
    EXPECT_EQ(AltStatus(0) & kStatusBsy, kStatusBsy) << "BSY right after the command";
    ASSERT_TRUE(WaitNotBusy(0));
    EXPECT_EQ(AltStatus(0), kReady | kStatusDrq);
    ReadBlock(0);
    const uint8_t status = In(0, kRegStatus);
    EXPECT_EQ(status, kReady) << "DRDY set; BSY, DF, ERR, DRQ clear";
}

TEST_F(DriveCommandTest, WrittenSectorsReadBackAndUnwrittenReadAsZero) {
    BootDrive(Drive(0));
    const std::vector<uint8_t> data = Pattern(3, 0x11);
    Result w = RunDataOut(0, LbaTask(kCmdWriteSectors, 500, 3), data);
    EXPECT_EQ(w.status, kReady);
    Result r{};
    // Reads one sector more on either side of the written 500 to 502, so a write that lands one
    // sector off or runs too long is noticed.
    std::vector<uint8_t> back = RunDataIn(0, LbaTask(kCmdReadSectors, 499, 5), 5, &r);
    ASSERT_EQ(back.size(), 5u * 512);
    EXPECT_EQ(r.status, kReady);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 512), std::vector<uint8_t>(512, 0));
    // Blocks 1 to 3 of the five read are LBAs 500 to 502.
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 512, back.begin() + 4 * 512), data);
    // Reading the unwritten sectors 499 and 503 must not add them to the store.
    EXPECT_EQ(machine->DriveAt(0)->Store().Image().SectorsInMemory(), 3u);
}

TEST_F(DriveCommandTest, ImageFileIsSparseAndKeepsWrittenSectorsAcrossRuns) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "talq_image_test.img";
    // A run that stopped at a failed ASSERT leaves its file behind. Removing it here makes the
    // first boot start without old data; a file that does not exist is no error.
    std::filesystem::remove(file);
    sim::DriveConfig drive = Drive(0, 0x0FFFFFFF);  // 128 GiB
    drive.image = file.string();
    const std::vector<uint8_t> data = Pattern(2, 0x21);
    BootDrive(drive);
    // The LBA lies close to the end of the drive, so the image must cope with file offsets far
    // beyond 32 bits.
    EXPECT_EQ(RunDataOut(0, LbaTask(kCmdWriteSectors, 0x0FFFFFF0, 2), data).status, kReady);
    BootDrive(drive);  // the next run
    Result r{};
    EXPECT_EQ(RunDataIn(0, LbaTask(kCmdReadSectors, 0x0FFFFFF0, 2), 2, &r), data);
    // The ull suffix matters: the product is close to 2^37 and would overflow a 32-bit int.
    EXPECT_EQ(std::filesystem::file_size(file), 0x0FFFFFFFull * 512);
    // file_size gives the logical length, which a sparse file reports in full. The room really
    // taken is in st_blocks, counted in units of 512 bytes.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_LT(info.st_blocks * 512, 16 * 1024 * 1024) << "only written sectors take room";
    std::filesystem::remove(file);
}

TEST_F(DriveCommandTest, UnreadableSectorFailsWithUncAndItsLbaUntilRewritten) {
    // The four bytes of the LBA differ, so each address register can be checked for its own part:
    // 0xCD low, 0xAB mid, 0x23 high and 0x1 in the device register.
    const uint32_t bad = 0x0123ABCD;
    sim::DriveConfig drive = Drive(0, 0x02000000);
    drive.badSectors = {bad};
    BootDrive(drive);

    // A sector count of 0 means 256 sectors, so the range runs from bad - 10 to bad + 245 and
    // crosses the bad sector.
    Result verify = RunNonData(0, LbaTask(kCmdReadVerify, bad - 10, 0));
    EXPECT_EQ(verify.status, kReadyErr);
    EXPECT_EQ(verify.error, kErrorUnc);
    EXPECT_EQ(verify.lbaLow, 0xCD);
    EXPECT_EQ(verify.lbaMid, 0xAB);
    EXPECT_EQ(verify.lbaHigh, 0x23);
    EXPECT_EQ(verify.device & 0x0F, 0x01) << "LBA bits 24-27 in the device register";

    Result read{};
    // Sectors bad - 2 and bad - 1 are delivered, the third fails, and the fourth is never reached.
    std::vector<uint8_t> data = RunDataIn(0, LbaTask(kCmdReadSectors, bad - 2, 4), 4, &read);
    EXPECT_EQ(data.size(), 2u * 512) << "the blocks before the bad sector arrive";
    EXPECT_EQ(read.status, kReadyErr);
    EXPECT_EQ(read.error, kErrorUnc);
    EXPECT_EQ(read.lbaLow, 0xCD);

    // Writing the sector makes it readable again, so the same verify that failed above now passes
    // over the whole range.
    EXPECT_EQ(RunDataOut(0, LbaTask(kCmdWriteSectors, bad, 1), Pattern(1, 3)).status, kReady);
    Result again = RunNonData(0, LbaTask(kCmdReadVerify, bad - 10, 0));
    EXPECT_EQ(again.status, kReady);
    EXPECT_EQ(again.error, 0);
}

// Holds only the expected error register, because each refused command must end with the same
// status, kReadyErr.
struct AbortCase {
    const char* name;
    Task task;
    uint8_t error;
};

TEST_F(DriveCommandTest, RefusedCommandsEndWithErrAndTheirReason) {
    // With 1000 sectors the last LBA is 999. The verify of 990 to 1009 starts inside and runs over
    // the end, while the seek to 1000 hits the first address outside.
    sim::DriveConfig drive = Drive(0, 1000);
    // The last case leaves the LBA bit of the device register clear, so its 0 is a CHS sector
    // number. Those start at 1, so 0 names no sector.
    const AbortCase cases[] = {
        {"unknown opcode", Task{0, 0, 0, 0, 0, 0xA0, 0x5E}, kErrorAbrt},
        {"vendor command without guard", Task{0, 0, 0, 0, 0, 0xA0, kCmdVendorReadPages}, kErrorAbrt},
        {"SET FEATURES with an unknown code", Task{0x99, 0, 1, 0, 0, 0xA0, kCmdSetFeatures}, kErrorAbrt},
        {"SMART without signature", Task{kSmartEnable, 0, 0, 0, 0, 0xA0, kCmdSmart}, kErrorAbrt},
        {"SMART unknown subcommand", Task{0x42, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart}, kErrorAbrt},
        {"READ VERIFY beyond the capacity", LbaTask(kCmdReadVerify, 990, 20), kErrorIdnf},
        {"SEEK beyond the capacity", LbaTask(kCmdSeek, 1000, 0), kErrorIdnf},
        {"CHS sector number 0", Task{0, 1, 0, 0, 0, 0xA0, kCmdReadVerify}, kErrorIdnf},
    };
    BootDrive(drive);
    for (const AbortCase& c : cases) {
        Result r = RunNonData(0, c.task);
        EXPECT_EQ(r.status, kReadyErr) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // The next good command clears both.
        Result ok = RunNonData(0, LbaTask(kCmdReadVerify, 0, 1));
        EXPECT_EQ(ok.status, kReady) << c.name;
        EXPECT_EQ(ok.error, 0) << c.name;
    }
}

TEST_F(DriveCommandTest, SetFeaturesAcceptsTheCacheAndLookAheadCodes) {
    BootDrive(Drive(0));
    for (uint8_t code : {0x55, 0x82, 0xAA, 0x02}) {
        Result r = RunNonData(0, Task{code, 0, 1, 0, 0, 0xA0, kCmdSetFeatures});
        // The cast prints the code as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(r.status, kReady) << int(code);
    }
    // The loop ended with 02h, which turns the write cache on, so it has to be turned off again
    // before bit 5 of word 85 can read as 0.
    RunNonData(0, Task{0x82, 0, 1, 0, 0, 0xA0, kCmdSetFeatures});
    EXPECT_EQ(Word(Identify(), 85) & 0x0020, 0) << "write cache shown disabled";
}

TEST_F(DriveCommandTest, BufferCommandsRoundTrip) {
    BootDrive(Drive(0));
    const std::vector<uint8_t> data = Pattern(1, 0x40);
    EXPECT_EQ(RunDataOut(0, Task{0, 1, 0, 0, 0, 0xA0, kCmdWriteBuffer}, data).status, kReady);
    Result r{};
    EXPECT_EQ(RunDataIn(0, Task{0, 1, 0, 0, 0, 0xA0, kCmdReadBuffer}, 1, &r), data);
    EXPECT_EQ(r.status, kReady);
}

TEST_F(DriveCommandTest, SmartAnswersInAtaLayoutsWithChecksums) {
    sim::DriveConfig drive = Drive(0);
    // The second attribute has a flags word of 0x0033 and differing value bytes, so the byte order
    // and field order of its entry can be told apart below.
    drive.smart.attributes = {{0x01, 0x000B, 0x64, 0x5A}, {0x05, 0x0033, 0x64, 0x24}};
    drive.smart.thresholds = {{0x01, 0x33}, {0x05, 0x24}};
    BootDrive(drive);
    EXPECT_EQ(RunNonData(0, Task{kSmartEnable, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart}).status, kReady);
    Result status = RunNonData(0, Task{kSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart});
    EXPECT_EQ(status.lbaMid, 0x4F);
    EXPECT_EQ(status.lbaHigh, 0xC2);

    Result r{};
    // The count 0xDC and LBA low 0xFE are filler: this subcommand returns one sector, not 220.
    std::vector<uint8_t> data = RunDataIn(0, Task{kSmartReadData, 0xDC, 0xFE, 0x4F, 0xC2, 0xA0, kCmdSmart}, 1, &r);
    ASSERT_EQ(data.size(), 512u) << "one sector whatever the sector count says";
    EXPECT_EQ(r.status, kReady);
    // The table starts at byte 2 and its entries are 12 bytes long, so the second entry starts at
    // 14. Its flags are stored low byte first: 0x33, 0x00.
    const std::vector<uint8_t> entry1(data.begin() + 14, data.begin() + 19);
    EXPECT_EQ(entry1, (std::vector<uint8_t>{0x05, 0x33, 0x00, 0x64, 0x24}));
    std::vector<uint8_t> thresholds =
        RunDataIn(0, Task{kSmartReadThresholds, 0xDC, 0xFE, 0x4F, 0xC2, 0xA0, kCmdSmart}, 1, &r);
    ASSERT_EQ(thresholds.size(), 512u);
    EXPECT_EQ(thresholds[2], 0x01);
    EXPECT_EQ(thresholds[3], 0x33);
    EXPECT_EQ(thresholds[14], 0x05);
    EXPECT_EQ(thresholds[15], 0x24);
    for (const auto* sector : {&data, &thresholds}) {
        uint8_t sum = 0;
        for (uint8_t byte : *sector) sum = static_cast<uint8_t>(sum + byte);
        EXPECT_EQ(sum, 0);
    }
}

// The verdict travels in the LBA mid and high registers, not in ERR. A passed threshold still ends
// with kReady but swaps 4F/C2 for F4/2C; without SMART support the command is aborted and the
// registers stay as written.
TEST_F(DriveCommandTest, SmartVerdictAndSupport) {
    struct Case {
        const char* name;
        bool supported;
        bool exceeded;
        uint8_t status;
        uint8_t mid;
        uint8_t high;
    };
    const Case cases[] = {
        {"healthy", true, false, kReady, 0x4F, 0xC2},
        {"threshold exceeded", true, true, kReady, 0xF4, 0x2C},
        {"SMART not supported", false, false, kReadyErr, 0x4F, 0xC2},
    };
    for (const Case& c : cases) {
        sim::DriveConfig drive = Drive(0);
        drive.smart.supported = c.supported;
        drive.smart.thresholdExceeded = c.exceeded;
        BootDrive(drive);
        Result r = RunNonData(0, Task{kSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart});
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.lbaMid, c.mid) << c.name;
        EXPECT_EQ(r.lbaHigh, c.high) << c.name;
        EXPECT_EQ(Word(Identify(), 82) & 1, c.supported ? 1 : 0) << c.name;
    }
}

TEST_F(DriveCommandTest, SmartDisabledRefusesItsReadsUntilEnabled) {
    BootDrive(Drive(0));
    RunNonData(0, Task{kSmartDisable, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart});
    EXPECT_EQ(RunNonData(0, Task{kSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart}).error, kErrorAbrt);
    // ENABLE must be accepted while SMART is off, otherwise nothing could turn it on again.
    RunNonData(0, Task{kSmartEnable, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart});
    EXPECT_EQ(RunNonData(0, Task{kSmartReturnStatus, 0, 0, 0x4F, 0xC2, 0xA0, kCmdSmart}).status, kReady);
}

TEST_F(DriveCommandTest, ReadLongCarriesCheckBytesAndWriteLongCanSpoilASector) {
    BootDrive(Drive(0));
    RunDataOut(0, LbaTask(kCmdWriteSectors, 77, 1), Pattern(1, 9));
    Result r{};
    // The last argument is the block size in words: 256 words of data and 4 words for the check
    // bytes, 520 bytes together.
    std::vector<uint8_t> longData = RunDataIn(0, LbaTask(kCmdReadLong, 77, 1), 1, &r, 260);
    ASSERT_EQ(longData.size(), 520u);
    EXPECT_EQ(r.status, kReady);
    EXPECT_EQ(std::vector<uint8_t>(longData.begin(), longData.begin() + 512), Pattern(1, 9));
    // Offsets 513, 515, 517 and 519 are the high bytes of the four check words.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(longData[513 + 2 * i], 0) << "check bytes ride in low bytes";

    // Writing it back unchanged keeps it readable; one changed check byte spoils it.
    EXPECT_EQ(RunDataOut(0, LbaTask(kCmdWriteLong, 77, 1), longData, 260).status, kReady);
    EXPECT_EQ(RunNonData(0, LbaTask(kCmdReadVerify, 77, 1)).status, kReady);
    // Byte 512 is the first check byte. The 512 data bytes stay right, so the mismatch alone must
    // make the sector unreadable.
    longData[512] ^= 0xFF;
    EXPECT_EQ(RunDataOut(0, LbaTask(kCmdWriteLong, 77, 1), longData, 260).status, kReady);
    Result verify = RunNonData(0, LbaTask(kCmdReadVerify, 77, 1));
    EXPECT_EQ(verify.error, kErrorUnc);
    std::vector<uint8_t> spoiled = RunDataIn(0, LbaTask(kCmdReadLong, 77, 1), 1, &r, 260);
    EXPECT_EQ(r.status, kReady) << "READ LONG reads an unreadable sector as stored";
    EXPECT_EQ(spoiled, longData);
}

TEST_F(DriveCommandTest, ChsAddressesMapOntoTheLbaSpace) {
    BootDrive(Drive(0));
    // Cylinder 2, head 3, sector 4 of the 16 x 63 translation.
    const uint32_t lba = (2 * 16 + 3) * 63 + 3;
    RunDataOut(0, LbaTask(kCmdWriteSectors, lba, 1), Pattern(1, 5));
    Result r{};
    // Written by LBA, read back by CHS. Sector 4 goes in LBA low and cylinder 2 in LBA mid; 0xA3
    // selects head 3 with the LBA bit clear. Sectors count from 1, which is why the LBA adds 3: (2
    // * 16 + 3) * 63 + 3 = 2208.
    std::vector<uint8_t> data = RunDataIn(0, Task{0, 1, 4, 2, 0, 0xA3, kCmdReadSectors}, 1, &r);
    EXPECT_EQ(data, Pattern(1, 5));
}

TEST_F(DriveCommandTest, ProtocolViolationsAreLoggedAndMoveNothing) {
    BootDrive(Drive(0));
    // No command is running, so there is no DRQ: the read gives 0xFFFF and is logged.
    EXPECT_EQ(platform::InWord(kPrimary), 0xFFFF);
    platform::OutWord(kPrimary, 0x1234);
    // A verify of 256 sectors transfers no data and keeps the drive busy while the next two writes
    // arrive.
    Issue(0, LbaTask(kCmdReadVerify, 0, 0));
    Out(0, kRegCommand, kCmdIdentify);  // while BSY
    Out(0, kRegLbaLow, 0x99);           // while BSY
    ASSERT_TRUE(WaitNotBusy(0));
    // Had the IDENTIFY been taken, DRQ would be set here for its block.
    EXPECT_EQ(In(0, kRegStatus), kReady) << "the command written while busy was ignored";
    const std::vector<std::string> log = machine->ProtocolViolations();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "primary master: data read without DRQ");
    EXPECT_EQ(log[1], "primary master: data write without DRQ");
    EXPECT_EQ(log[2], "primary master: command ECh written while BSY");
    EXPECT_EQ(log[3], "primary master: register 3 written while BSY");
    // Without this, TearDown would fail the test for the very violations it provokes.
    machine_booted_ = false;  // the log is expected to hold these
}

}  // namespace
