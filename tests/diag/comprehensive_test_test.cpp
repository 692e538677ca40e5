// The COMPREHENSIVE TEST on simulated drives: every sector read once, the
// progress bar over the drive's megabytes, aborts and failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "diag/megabytes.h"
#include "drive/shared_types.h"
#include "engine_fixture.h"
#include "support/ata_wire.h"
#include "support/rule_builder.h"
#include "support/screen_picture.h"

namespace test {
namespace {

using sim::TraceEntry;


constexpr int kBarRow = 18;

class ComprehensiveTest : public EngineFixture {
protected:
    uint32_t totalSectors() { return app->totalSectors; }
    bool Marked(int row) { return Text(15, row, 1) == "o" && Attr(18, row) == 0x20; }

    // The megabyte value of the position the scan had reached each time
    // another cell appeared (cells are painted right after a command).
    std::vector<uint32_t> CellThresholds() {
        std::vector<uint32_t> thresholds;
        int painted = 0;
        machine->OnCommand([this, &thresholds, &painted](const TraceEntry& c) {
            if (c.command != wire::kOpReadVerify) return;
            const std::string cells = PaintedCells(kBarRow);
            const int now = static_cast<int>(std::count(cells.begin(), cells.end(), '#'));
            for (; painted < now; ++painted) thresholds.push_back(diag::MegabytesOf(c.Lba28()));
        });
        EXPECT_TRUE(app->RunComprehensiveTest(position));
        machine->OnCommand(nullptr);
        // Cells painted after the last command: the scan had reached the end.
        const std::string cells = PaintedCells(kBarRow);
        const int now = static_cast<int>(std::count(cells.begin(), cells.end(), '#'));
        for (; painted < now; ++painted) thresholds.push_back(diag::MegabytesOf(totalSectors()));
        return thresholds;
    }
};

std::string Cells(int painted) { return std::string(painted, '#') + std::string(51 - painted, '.'); }

// Every sector once: ceil(T / 256) commands, each starting where the last
// ended, the last ending at T - 1.
void ExpectWholeDriveRead(const std::vector<TraceEntry>& scan, uint32_t total) {
    ASSERT_EQ(scan.size(), (uint64_t{total} + 255) / 256);
    uint32_t next = 0;
    for (const TraceEntry& c : scan) {
        ASSERT_EQ(c.Lba28(), next);
        next += c.Count();
    }
    EXPECT_EQ(next, total);
}

// 40,000,000 sectors are 20,479 MB: a span of 20,000 MB in 50 cells of
// 400 MB; the last 479 MB paint nothing more.
TEST_F(ComprehensiveTest, CellsEveryFourHundredMegabytesOfALargeDrive) {
    const uint32_t total = 40000000;
    Start(HealthyDrive(total));
    const std::vector<uint32_t> thresholds = CellThresholds();

    std::vector<uint32_t> expected;
    for (uint32_t mb = 400; mb <= 20000; mb += 400) expected.push_back(mb);
    EXPECT_EQ(thresholds, expected);
    EXPECT_EQ(PaintedCells(kBarRow), Cells(50));
    ExpectWholeDriveRead(Sent(wire::kOpReadVerify), total);
    EXPECT_TRUE(Marked(14));
    EXPECT_TRUE(Marked(15));
    EXPECT_EQ(Record().currentStep, 0);
    EXPECT_EQ(app->abortRequested, 0);
}

// Below 1,000 MB the span is 0 MB: each cell then stands for a fiftieth of
// the sectors, so the bar fills exactly once and never runs past column 64.
TEST_F(ComprehensiveTest, DrivesBelowAThousandMegabytesFillTheBarOnce) {
    for (uint32_t total : {1953125u, 1000000u, 3000u, 256u, 100u}) {
        SCOPED_TRACE(total);
        Start(HealthyDrive(total));
        const Screen before = Screen::Current();
        EXPECT_TRUE(app->RunComprehensiveTest(position));
        EXPECT_EQ(PaintedCells(kBarRow), Cells(50));
        ExpectWholeDriveRead(Sent(wire::kOpReadVerify), total);
        // Nothing painted outside the bar's 50 cells.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const bool cell = row == kBarRow && column >= 15 && column <= 64;
                if (!cell) {
                    ASSERT_NE(Attr(column, row), 0x99) << column << "," << row;
                }
            }
        }
    }
}

TEST_F(ComprehensiveTest, TheFirstThousandMegabytesUseTwentyMegabyteCells) {
    const uint32_t total = 1953126;  // 1,000 MB
    Start(HealthyDrive(total));
    const std::vector<uint32_t> thresholds = CellThresholds();
    std::vector<uint32_t> expected;
    for (uint32_t mb = 20; mb <= 1000; mb += 20) expected.push_back(mb);
    EXPECT_EQ(thresholds, expected);
}

// F10 confirmed during the scan: the command under way completes, the scan's
// line is marked finished, and the test ends as aborted before step 8.
TEST_F(ComprehensiveTest, ConfirmedAbortDuringTheScan) {
    const uint32_t total = 40000000;
    Start(HealthyDrive(total), "+2000:F10 Enter");
    app->clockTime[1] = {};
    EXPECT_TRUE(app->RunComprehensiveTest(position));
    EXPECT_EQ(app->abortRequested, 1);
    EXPECT_LT(Sent(wire::kOpReadVerify).size(), 156250u);
    EXPECT_GT(Sent(wire::kOpReadVerify).size(), 0u);
    EXPECT_TRUE(Marked(14));
    EXPECT_EQ(Text(15, 15, 1), " ");
    EXPECT_TRUE(Sent(wire::kOpSmart).empty());
    EXPECT_EQ(app->clockTime[1].hours | app->clockTime[1].minutes | app->clockTime[1].seconds, 0);
}

// Each command starts where the last ended, or behind a logged sector.
void ExpectScanAround(const std::vector<TraceEntry>& scan, uint32_t total,
                      const std::vector<uint32_t>& bad) {
    uint32_t next = 0;
    for (size_t i = 0; i < scan.size(); ++i) {
        const TraceEntry& c = scan[i];
        ASSERT_EQ(c.Lba28(), next) << "command " << i;
        ASSERT_LE(uint64_t{c.Lba28()} + c.Count(), total) << "command " << i << " passes the end";
        next = c.Lba28() + c.Count();
        for (uint32_t b : bad) {
            if (b >= c.Lba28() && b < c.Lba28() + c.Count()) next = std::min(next, b + 1);
        }
    }
    EXPECT_EQ(next, total);
}

TEST_F(ComprehensiveTest, UnreadableSectorsAreLoggedAndTheScanResumesBehindThem) {
    const uint32_t total = 2000077;
    const std::vector<std::vector<uint32_t>> cases = {
        {12345},
        {total - 300, total - 100},  // the last two commands
        {total - 1},
        {0, 1, 255, 256},
    };
    for (const std::vector<uint32_t>& bad : cases) {
        SCOPED_TRACE(bad.front());
        sim::DriveConfig drive = HealthyDrive(total);
        drive.badSectors = bad;
        Start(drive);
        EXPECT_TRUE(app->RunComprehensiveTest(position));
        ASSERT_EQ(Record().logCount, bad.size());
        EXPECT_EQ(Record().badBlockCount, bad.size());
        EXPECT_EQ(Record().currentStep, 7);
        for (size_t i = 0; i < bad.size(); ++i) {
            const uint8_t* reg = Record().regLog[i];
            EXPECT_EQ(LbaFromRegisters(reg[3], reg[4], reg[5], reg[6]), bad[i]);
            EXPECT_EQ(Record().cmdLog[i][0], 7);
        }
        ExpectScanAround(Sent(wire::kOpReadVerify), total, bad);
        EXPECT_EQ(PaintedCells(kBarRow), Cells(50));
    }
}

// A drive that names a sector outside the failed command: the failure is
// logged at the command's first sector, marked never to be rewritten, and the
// scan goes on right after the command, so it neither jumps back nor ahead
// and never reads past the drive's end.
TEST_F(ComprehensiveTest, AFailureNamingASectorOutsideItsCommandIsPassedOver) {
    const uint32_t total = 2000077;
    const struct {
        uint32_t bad;
        uint32_t named;
        uint32_t commandStart;
    } cases[] = {
        {12345, 0, 12288},
        {12345, 1900000, 12288},
        {total - 300, 0, 1999616},    // in the last full command
        {total - 1, total, 1999872},  // in the shortened last one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        sim::DriveConfig drive = HealthyDrive(total);
        drive.badSectors = {c.bad};
        sim::FaultRule names = test::Leaves(
            {{wire::kOpReadVerify, std::nullopt}},
            {std::nullopt, static_cast<uint8_t>(c.named), static_cast<uint8_t>(c.named >> 8),
             static_cast<uint8_t>(c.named >> 16), std::nullopt});
        names.hasRange = true;
        names.firstLba = names.lastLba = c.bad;
        drive.faultRules = {names};
        Start(drive);

        EXPECT_TRUE(app->RunComprehensiveTest(position));
        ASSERT_EQ(Record().logCount, 1);
        EXPECT_EQ(LoggedLba(Record().regLog[0]), c.commandStart);
        EXPECT_EQ(Record().cmdLog[0][kCmdLogUnrestorable], 1);
        EXPECT_FALSE(app->LoggedBlocksRestorable(position));
        ExpectWholeDriveRead(Sent(wire::kOpReadVerify), total);
    }
}

// Both tests share the ten log entries: a QUICK TEST that logged four leaves
// room for six (the full scan meets those four again), and the tenth ends the
// COMPREHENSIVE TEST with errorClass 4.
TEST_F(ComprehensiveTest, TheTenthLoggedBlockOfTheRunEndsTheTest) {
    const uint32_t total = 2000000;
    sim::DriveConfig drive = HealthyDrive(total);
    drive.badSectors = {100, 200, 300, 400, 500000, 600000, 700000, 800000, 900000, 1000000,
                        1100000};
    Start(drive);
    ASSERT_TRUE(app->RunQuickTest(position));
    ASSERT_EQ(Record().logCount, 4);
    app->ResetBadBlocks(position);
    machine->ForgetCommands();

    EXPECT_FALSE(app->RunComprehensiveTest(position));

    EXPECT_EQ(app->errorClass, 4);
    EXPECT_EQ(Record().currentStep, 7);
    EXPECT_EQ(Record().logCount, 10);
    EXPECT_EQ(Record().badBlockCount, 6);
    const uint8_t* tenth = Record().regLog[9];
    EXPECT_EQ(LbaFromRegisters(tenth[3], tenth[4], tenth[5], tenth[6]), 600000u);
    const TraceEntry last = Sent(wire::kOpReadVerify).back();
    EXPECT_TRUE(last.Lba28() <= 600000 && 600000 < last.Lba28() + last.Count())
        << "the scan stops at the tenth";
    EXPECT_EQ(Attr(18, 14), 0xAF) << "the scan's line keeps blinking";
    EXPECT_TRUE(Sent(wire::kOpSmart).empty());
}

TEST_F(ComprehensiveTest, HardwareErrorEndsTheScan) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.faults = {"hardware-error"};
    drive.faultLbas["hardware-error"] = 1500000;
    Start(drive);
    EXPECT_FALSE(app->RunComprehensiveTest(position));
    EXPECT_EQ(app->errorClass, 3);
    EXPECT_EQ(Record().currentStep, 7);
    EXPECT_EQ(Record().logCount, 0);
}

TEST_F(ComprehensiveTest, PostSmartVerdictFailsStepEight) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.smart.attributes[0] = {1, 0x0B, 100, 16};
    Start(drive);
    EXPECT_FALSE(app->RunComprehensiveTest(position));
    EXPECT_EQ(app->smartResult, 0x31);
    EXPECT_EQ(Record().currentStep, 8);
    EXPECT_EQ(app->errorClass, 7);
    EXPECT_TRUE(Marked(14));
    EXPECT_EQ(Attr(18, 15), 0xAF) << "the failing step keeps blinking";
}

TEST_F(ComprehensiveTest, TestScreen) {
    Start(HealthyDrive(2000000), "+0:F10 Enter");
    EXPECT_TRUE(app->RunComprehensiveTest(position));
    EXPECT_EQ(CharPicture({12, 10, 70, 20}), R"(
|                    COMPREHENSIVE TEST                     |
|                                                           |
|   The following tests are being performed on the drive.   |
|                                                           |
|  [o] Media Scan for All Area                              |
|  [ ] Post-SMART Check                                     |
|                                                           |
|                                                           |
|   ▒▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒▒     |
|   0%        20%       40%       60%       80%       100%  |
|                                                           |
)");
}

}  // namespace
}  // namespace test
