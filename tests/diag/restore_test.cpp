// Restoration of logged bad blocks on simulated drives: which sectors are
// rewritten, in what order with the drive's caching switched off and on,
// the progress segments, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "drive/shared_types.h"
#include "engine_fixture.h"
#include "support/screen_picture.h"
#include "support/ata_wire.h"

namespace test {
namespace {

using sim::TraceEntry;

constexpr int kBarRow = 14;

// One command as "opcode@lba" for writes and reads, "EF:features" for SET FEATURES.
std::string Describe(const TraceEntry& c) {
    char text[32];
    if (c.command == wire::kOpSetFeatures) {
        std::snprintf(text, sizeof text, "EF:%02X", c.features);
    } else {
        std::snprintf(text, sizeof text, "%02X@%u", c.command, c.Lba28());
    }
    return text;
}

class Restore : public EngineFixture {
protected:
    // A block as the classification logs it: the failing LBA in the result
    // registers, the device byte as the drive reported it.
    void LogBlock(uint32_t lba) {
        DriveRecord& r = Record();
        uint8_t* reg = r.regLog[r.logCount];
        reg[0] = 3;
        reg[3] = static_cast<uint8_t>(lba);
        reg[4] = static_cast<uint8_t>(lba >> 8);
        reg[5] = static_cast<uint8_t>(lba >> 16);
        reg[6] = DeviceForLba(position, lba);
        ++r.logCount;
        ++r.badBlockCount;
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> described;
        for (const TraceEntry& c : machine->Commands()) described.push_back(Describe(c));
        return described;
    }
    // Bar columns 20..59: '#' restored segment (22h), '.' still shaded.
    std::string Segments() {
        std::string cells;
        for (int column = 20; column <= 59; ++column) {
            cells += Attr(column, kBarRow) == 0x22 ? '#' : '.';
        }
        return cells;
    }
};

struct SegmentCase {
    int position;
    std::vector<uint32_t> blocks;
    std::string segmentsAfter;  // columns 20..59
};

TEST_F(Restore, EveryLoggedBlockIsRewrittenVerifiedAndMarked) {
    const SegmentCase cases[] = {
        {0, {5000}, std::string(39, '#') + "."},
        {1, {5000, 900000}, std::string(40, '#')},
        {2, {7, 5000, 1999999}, std::string(36, '#') + "...."},
        {3, {7, 8, 5000, 1999999}, std::string(40, '#')},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.blocks.size());
        sim::DriveConfig drive = HealthyDrive(2000000, c.position);
        drive.badSectors = c.blocks;
        // The neighbour on the channel would take a command meant for the
        // drive but sent with the wrong device bit.
        Start(drive, {HealthyDrive(2000000, c.position ^ 1)});
        for (uint32_t lba : c.blocks) LogBlock(lba);
        std::vector<std::string> painted;
        machine->OnCommand([&](const TraceEntry& sent) {
            if (sent.command == wire::kOpWriteSectors) painted.push_back(Segments());
        });

        EXPECT_TRUE(app->RestoreBadBlocks(position));

        std::vector<std::string> expected = {"EF:55", "EF:82"};
        for (uint32_t lba : c.blocks) {
            expected.push_back("30@" + std::to_string(lba));
            expected.push_back("20@" + std::to_string(lba));
        }
        expected.push_back("EF:AA");
        expected.push_back("EF:02");
        EXPECT_EQ(Commands(), expected);
        for (const TraceEntry& sent : machine->Commands()) EXPECT_EQ(sent.position, position);
        EXPECT_EQ(Segments(), c.segmentsAfter);
        // One segment per block, painted after that block was verified.
        const size_t width = std::vector<size_t>{0, 39, 20, 12, 10}[c.blocks.size()];
        for (size_t k = 0; k < painted.size(); ++k) {
            EXPECT_EQ(painted[k], std::string(k * width, '#') + std::string(40 - k * width, '.'));
        }
        for (size_t k = 0; k < c.blocks.size(); ++k) {
            EXPECT_EQ(Record().regLog[k][8], 1) << "restored flag of entry " << k;
            EXPECT_TRUE(Drive().Store().Readable(c.blocks[k]));
        }
        EXPECT_EQ(Record().logCount, c.blocks.size()) << "the log itself is unchanged";
        EXPECT_EQ(Record().badBlockCount, c.blocks.size());
    }
}

// A second test of the same drive: the first left two entries, the second
// logged one more; only the last badBlockCount entries belong to it.
TEST_F(Restore, OnlyTheBlocksOfTheLastTestAreRewritten) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.badSectors = {1000, 2000, 3000};
    Start(drive);
    LogBlock(1000);
    LogBlock(2000);
    PrepareNextQuickTest();
    LogBlock(3000);
    ASSERT_EQ(Record().logCount, 3);
    ASSERT_EQ(Record().badBlockCount, 1);

    EXPECT_TRUE(app->RestoreBadBlocks(position));

    EXPECT_EQ(Commands(), (std::vector<std::string>{"EF:55", "EF:82", "30@3000", "20@3000",
                                                    "EF:AA", "EF:02"}));
    EXPECT_EQ(Record().regLog[0][8], 0);
    EXPECT_EQ(Record().regLog[1][8], 0);
    EXPECT_EQ(Record().regLog[2][8], 1);
}

// The buffer test leaves its pattern in the write buffer; a restored sector
// is written with zeros all the same.
TEST_F(Restore, ARestoredSectorHoldsZerosWhateverTheWriteBufferHeld) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.badSectors = {5000};
    Start(drive);
    LogBlock(5000);
    std::memset(app->writeBuffer, 0xA5, app->writeBufferSize);

    ASSERT_TRUE(app->RestoreBadBlocks(position));
    uint8_t sector[512];
    std::memset(sector, 0x5A, sizeof sector);
    Drive().Store().ReadSector(5000, sector);
    EXPECT_EQ(std::count(sector, sector + sizeof sector, 0), 512);
}

// A sector that cannot be written ends the restoration at once; the blocks
// already handled stay marked, and the drive keeps its caching disabled.
TEST_F(Restore, UnwritableSectorFailsAndLeavesCachingDisabled) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.badSectors = {1000, 2000};
    drive.faults = {"hardware-error"};
    drive.faultLbas["hardware-error"] = 2000;
    Start(drive);
    LogBlock(1000);
    LogBlock(2000);

    EXPECT_FALSE(app->RestoreBadBlocks(position));

    EXPECT_EQ(Commands(), (std::vector<std::string>{"EF:55", "EF:82", "30@1000", "20@1000",
                                                    "30@2000"}));
    EXPECT_EQ(Record().regLog[0][8], 1);
    EXPECT_EQ(Record().regLog[1][8], 0);
    EXPECT_EQ(Segments(), std::string(20, '#') + std::string(20, '.'));
}

// From a QUICK TEST's capture to the rewrite: the device byte the drive
// reported brings the commands back to the slave drive and its sector, and a
// second test finds the sector readable.
TEST_F(Restore, BlockLoggedByAQuickTestOnASlaveDriveIsRestored) {
    sim::DriveConfig drive = HealthyDrive(2000000, 3);
    drive.badSectors = {123456};
    Start(drive);
    ASSERT_TRUE(app->RunQuickTest(position));
    ASSERT_EQ(Record().badBlockCount, 1);
    machine->ForgetCommands();

    EXPECT_TRUE(app->RestoreBadBlocks(position));

    EXPECT_EQ(Commands(), (std::vector<std::string>{"EF:55", "EF:82", "30@123456", "20@123456",
                                                    "EF:AA", "EF:02"}));
    for (const TraceEntry& sent : machine->Commands()) EXPECT_EQ(sent.device & 0x10, 0x10);
    EXPECT_EQ(Record().regLog[0][8], 1);
    PrepareNextQuickTest();
    EXPECT_TRUE(app->RunQuickTest(position));
    EXPECT_EQ(Record().badBlockCount, 0);
}

// The device byte of the rewrite is the tested position's, whatever device
// the drive named with the failure: the neighbour on the channel is never
// written.
TEST_F(Restore, TheDeviceByteComesFromThePositionNotFromTheLog) {
    for (int tested : {0, 1}) {
        SCOPED_TRACE(tested);
        sim::DriveConfig drive = HealthyDrive(2000000, tested);
        drive.badSectors = {5000};
        Start(drive, {HealthyDrive(2000000, tested ^ 1)});
        LogBlock(5000);
        uint8_t* reg = Record().regLog[0];
        reg[kRegLogDevice] = static_cast<uint8_t>(DeviceForLba(tested ^ 1, 5000) & ~0x40);

        EXPECT_TRUE(app->RestoreBadBlocks(position));
        for (const TraceEntry& sent : machine->Commands()) {
            EXPECT_EQ(sent.position, tested);
            if (sent.command != wire::kOpSetFeatures) {
                EXPECT_EQ(sent.device, DeviceForLba(tested, 5000));
            }
        }
        EXPECT_TRUE(Drive().Store().Readable(5000));
    }
}

// A block logged without a sector its command could have failed on is never
// rewritten, even when the restoration is asked for: nothing is sent.
TEST_F(Restore, ABlockLoggedAtItsCommandsStartIsNeverRewritten) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.badSectors = {5000};
    Start(drive);
    LogBlock(5000);
    LogBlock(4864);
    Record().cmdLog[1][kCmdLogUnrestorable] = 1;

    EXPECT_FALSE(app->LoggedBlocksRestorable(position));
    EXPECT_FALSE(app->RestoreBadBlocks(position));
    EXPECT_TRUE(machine->Commands().empty());
    EXPECT_EQ(Record().regLog[0][kRegLogRestored], 0);
}

// The restoration cannot be aborted: it never looks at the keyboard, so a
// key typed meanwhile is still waiting afterwards.
TEST_F(Restore, KeysAreNotReadWhileRestoring) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.badSectors = {1000};
    Start(drive, "+0:F10");
    LogBlock(1000);
    EXPECT_TRUE(app->RestoreBadBlocks(position));
    EXPECT_EQ(machine->GetKeyboard().Size(), 1u);
}

TEST_F(Restore, ProgressDialog) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.badSectors = {1000, 2000, 3000};
    Start(drive);
    for (uint32_t lba : drive.badSectors) LogBlock(lba);
    EXPECT_TRUE(app->RestoreBadBlocks(position));

    EXPECT_EQ(CharPicture({10, 11, 69, 16}), R"(
|┌──────────────────────────────────────────────────────────┐|
|│                                                          │|
|│      Currently restoring Bad Blocks in the HDD.....      │|
|│      0%                                     ▒▒▒▒ 100%    │|
|│                                                          │|
|└──────────────────────────────────────────────────────────┘|
)");
    const Legend legend = {{'w', 0x70}, {'s', 0x72}, {'r', 0x22}};
    EXPECT_EQ(AttrPicture({11, 14, 68, 14}, legend), R"(
|wwwwwwwwwrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrsssswwwwwwwww|
)");
    EXPECT_EQ(Text(2, 25, 25), "Please wait for a moment.");
    EXPECT_EQ(Attr(2, 25), 0x74);
}

}  // namespace
}  // namespace test
