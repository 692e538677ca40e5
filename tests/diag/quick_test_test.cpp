// The QUICK TEST on simulated drives: the steps, their marks and cells, the
// commands they send, and how failures and bad sectors end or continue it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "drive/shared_types.h"
#include "diag/megabytes.h"
#include "diag/random_lba.h"
#include "engine_fixture.h"
#include "support/screen_picture.h"
#include "support/ata_wire.h"

namespace test {
namespace {

using sim::TraceEntry;


constexpr uint32_t kOuterArea = 307200;
constexpr uint32_t kInnerArea = 102400;
constexpr int kBarRow = 19;

// Checklist row of QUICK TEST step 1..6.
int RowOf(int step) { return 11 + step; }

class QuickTest : public EngineFixture {
protected:
    bool Marked(int step) { return Text(15, RowOf(step), 1) == "o" && Attr(18, RowOf(step)) == 0x20; }
    bool Blinking(int step) { return Attr(18, RowOf(step)) == 0xAF; }
    bool Untouched(int step) { return Text(15, RowOf(step), 1) == " " && Attr(18, RowOf(step)) == 0x20; }

    // READ VERIFY commands inside [first, end).
    std::vector<TraceEntry> Verifies(uint32_t first, uint32_t end) const {
        std::vector<TraceEntry> found;
        for (const TraceEntry& c : Sent(wire::kOpReadVerify)) {
            if (c.Lba28() >= first && c.Lba28() < end) found.push_back(c);
        }
        return found;
    }
};

// Bar cells from column 15 to 65: '#' painted, '.' not.
std::string Cells(int painted) { return std::string(painted, '#') + std::string(51 - painted, '.'); }

// Each command of a scan starts where the previous one ended, or behind the
// first unreadable sector of the previous one; none passes `limit` (the
// drive's end), and the scan stops once it has reached `end`: exactly at the
// drive's end, or at the first command boundary at or beyond the outer area.
void ExpectContiguous(const std::vector<TraceEntry>& scan, uint32_t start, uint32_t end,
                      const std::vector<uint32_t>& bad, uint32_t limit) {
    ASSERT_FALSE(scan.empty());
    uint32_t next = start;
    for (size_t i = 0; i < scan.size(); ++i) {
        const TraceEntry& c = scan[i];
        ASSERT_LT(next, end) << "command " << i << " after the scan's end";
        ASSERT_EQ(c.Lba28(), next) << "command " << i;
        ASSERT_LE(uint64_t{c.Lba28()} + c.Count(), limit) << "command " << i << " passes the end";
        next = c.Lba28() + c.Count();
        for (uint32_t b : bad) {
            if (b >= c.Lba28() && b < c.Lba28() + c.Count()) next = std::min(next, b + 1);
        }
    }
    if (end == limit) {
        EXPECT_EQ(next, end);
    } else {
        EXPECT_GE(next, end);
    }
}

TEST_F(QuickTest, HealthyDrivePassesWithTenCellsPerStep) {
    const uint32_t total = 40000000;
    Start(HealthyDrive(total));
    // The bar as each stage begins: steps 1 and 2 paint 10 cells at once,
    // each scan and each half of the seek test 10 more.
    std::vector<std::pair<std::string, std::string>> bars;
    bool readHalf = false;
    bool postSmart = false;
    machine->OnCommand([&](const TraceEntry& c) {
        auto snap = [&](const char* stage) { bars.push_back({stage, PaintedCells(kBarRow)}); };
        if (c.command == wire::kOpReadVerify && c.Lba28() == 0) snap("outer scan");
        if (c.command == wire::kOpReadVerify && c.Lba28() == total - kInnerArea) snap("inner scan");
        if (c.command == wire::kOpSeek && Sent(wire::kOpSeek).size() == 1) snap("seek half");
        if (c.command == wire::kOpReadSectors && !readHalf) {
            readHalf = true;
            snap("read half");
        }
        if (c.command == wire::kOpSmart && readHalf && !postSmart) {
            postSmart = true;
            snap("post-SMART");
        }
    });

    EXPECT_TRUE(app->RunQuickTest(position));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"outer scan", Cells(10)}, {"inner scan", Cells(20)}, {"seek half", Cells(30)},
        {"read half", Cells(40)},  {"post-SMART", Cells(50)}};
    EXPECT_EQ(bars, expected);
    EXPECT_EQ(PaintedCells(kBarRow), Cells(50)) << "column 65 stays unpainted";
    for (int step = 1; step <= 6; ++step) EXPECT_TRUE(Marked(step)) << "step " << step;
    EXPECT_EQ(app->abortRequested, 0);
    EXPECT_EQ(app->errorClass, 0);
    EXPECT_EQ(app->smartResult, 1);
    EXPECT_EQ(Record().currentStep, 0);
    EXPECT_EQ(Record().logCount, 0);

    ExpectContiguous(Verifies(0, kOuterArea), 0, kOuterArea, {}, total);
    EXPECT_EQ(Verifies(0, kOuterArea).size(), 1200u);
    ExpectContiguous(Verifies(total - kInnerArea, total), total - kInnerArea, total, {}, total);
    EXPECT_EQ(Verifies(total - kInnerArea, total).size(), 400u);
    EXPECT_EQ(Sent(wire::kOpSeek).size(), 1000u);
    EXPECT_EQ(Sent(wire::kOpReadSectors).size(), 1000u);
    EXPECT_EQ(Sent(wire::kOpWriteBuffer).size(), 15u);
}

// The outer scan has its own start reading; the test's start time is put back
// afterwards, and compMinutes comes from the scan's whole seconds on the RTC.
TEST_F(QuickTest, EstimateUsesTheOuterScanAndKeepsTheTestStart) {
    const uint32_t total = 40000000;
    Start(HealthyDrive(total));
    // Let the scan begin in the second after the test's start second.
    machine->GetClock().AdvanceTo(sim::kNsPerSecond - 2 * sim::kNsPerMs);
    const platform::BcdTime testStart = machine->RtcTime();

    EXPECT_TRUE(app->RunQuickTest(position));

    EXPECT_EQ(app->clockTime[0].hours, testStart.hours);
    EXPECT_EQ(app->clockTime[0].minutes, testStart.minutes);
    EXPECT_EQ(app->clockTime[0].seconds, testStart.seconds);
    const auto outer = Verifies(0, kOuterArea);
    const auto inner = Verifies(total - kInnerArea, total);
    const int64_t scanStart = outer.front().startNs / sim::kNsPerSecond;
    const int64_t scanEnd = inner.front().startNs / sim::kNsPerSecond;
    ASSERT_GT(scanStart, 0) << "the scan must start after the test's start second";
    const double minutes = diag::MegabytesOf(total) * (scanEnd - scanStart) / 150.0 / 60.0;
    EXPECT_EQ(app->compMinutes, static_cast<uint16_t>(minutes + 0.5) + 1)
        << "scan of " << scanEnd - scanStart << " s";
}

struct FailureCase {
    const char* name;
    std::function<void(sim::DriveConfig&)> setUp;
    uint8_t step;
    uint8_t errorClass;
    uint8_t smartResult;
    uint8_t logCount;
};

TEST_F(QuickTest, AFailingStepEndsTheTestWithItsStepAndClass) {
    constexpr uint32_t total = 2000000;
    const FailureCase cases[] = {
        {"SMART threshold exceeded", [](sim::DriveConfig& d) { d.smart.thresholdExceeded = true; },
         1, 7, 3, 0},
        {"buffer corrupts its data", [](sim::DriveConfig& d) { d.faults = {"buffer-corrupt"}; }, 2,
         7, 1, 0},
        {"hardware error in the outer area",
         [](sim::DriveConfig& d) {
             d.faults = {"hardware-error"};
             d.faultLbas["hardware-error"] = 5000;
         },
         3, 3, 1, 0},
        {"command time-out in the outer area",
         [](sim::DriveConfig& d) {
             d.faults = {"command-timeout"};
             d.faultLbas["command-timeout"] = 5000;
         },
         3, 2, 1, 0},
        {"sense data unavailable for a bad sector",
         [](sim::DriveConfig& d) {
             d.badSectors = {1000};
             d.faults = {"sense-aborted"};
         },
         3, 6, 1, 0},
        {"hardware error in the inner area",
         [](sim::DriveConfig& d) {
             d.faults = {"hardware-error"};
             d.faultLbas["hardware-error"] = total - 5000;
         },
         4, 3, 1, 0},
        {"a SEEK aborted", [](sim::DriveConfig& d) { d.faults = {"seek-aborted"}; }, 5, 3, 1, 0},
        {"pre-failure attribute at its threshold",
         [](sim::DriveConfig& d) {
             d.smart.attributes[1] = {5, 0x33, 100, 36};
         },
         6, 7, 0x31, 0},
        {"fatal entry in the first error list",
         [](sim::DriveConfig& d) { d.errorLists.list31 = {{3, 0x11, 0}, {4, 0x03, 0x80}}; }, 6,
         7, 0x30, 0},
        {"fatal entry in the second error list",
         [](sim::DriveConfig& d) { d.errorLists.list32 = {{4, 0x15, 0x01}}; }, 6, 7, 0x30, 0},
        {"ten unreadable sectors",
         [](sim::DriveConfig& d) {
             d.badSectors = {100, 2000, 3000, 40000, 50000, 60000, 70000, 80000, 90000, 100000};
         },
         3, 4, 1, 10},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DriveConfig drive = HealthyDrive(total);
        c.setUp(drive);
        Start(drive);
        app->clockTime[1] = {};

        EXPECT_FALSE(app->RunQuickTest(position));

        EXPECT_EQ(Record().currentStep, c.step);
        EXPECT_EQ(app->errorClass, c.errorClass);
        EXPECT_EQ(app->smartResult, c.smartResult);
        EXPECT_EQ(Record().logCount, c.logCount);
        EXPECT_EQ(app->abortRequested, 0);
        EXPECT_NE(app->clockTime[1].hours | app->clockTime[1].minutes, 0) << "end time read";
        for (int step = 1; step < c.step; ++step) EXPECT_TRUE(Marked(step)) << step;
        EXPECT_TRUE(Blinking(c.step)) << "the failing step keeps blinking";
        for (int step = c.step + 1; step <= 6; ++step) EXPECT_TRUE(Untouched(step)) << step;
    }
}

// A verdict that fails after every command succeeded (SMART, or a buffer read
// back different) gets class 7 even while the drive's sense data still
// report an unreadable sector from an earlier read: the SMART or buffer
// command is not logged as a bad block.
TEST_F(QuickTest, VerdictsAfterAnUnreadableSectorLogNothingMore) {
    const uint32_t total = 2000000;
    const uint32_t bad = 1000;  // in the outer area
    const FailureCase cases[] = {
        {"SMART threshold exceeded", [](sim::DriveConfig& d) { d.smart.thresholdExceeded = true; },
         1, 7, 3, 1},
        {"buffer corrupts its data", [](sim::DriveConfig& d) { d.faults = {"buffer-corrupt"}; }, 2,
         7, 1, 1},
        {"fatal entry in the error list",
         [](sim::DriveConfig& d) { d.errorLists.list31 = {{4, 0x03, 0x80}}; }, 6, 7, 0x30, 2},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DriveConfig drive = HealthyDrive(total);
        drive.badSectors = {bad};
        c.setUp(drive);
        Start(drive);
        // An earlier test of the drive met the unreadable sector and logged it.
        Record().currentStep = 3;  // the outer scan
        ASSERT_FALSE(app->ReadVerify(position, bad, 1));
        ASSERT_TRUE(app->ClassifyDeviceError(position));
        PrepareNextQuickTest();

        EXPECT_FALSE(app->RunQuickTest(position));

        EXPECT_EQ(Record().currentStep, c.step);
        EXPECT_EQ(app->errorClass, c.errorClass);
        EXPECT_EQ(app->smartResult, c.smartResult);
        // Only the sector itself: the earlier read, and the outer scan when
        // the test gets that far.
        ASSERT_EQ(Record().logCount, c.logCount);
        for (int i = 0; i < c.logCount; ++i) {
            EXPECT_EQ(Record().cmdLog[i][7], wire::kOpReadVerify) << "entry " << i;
        }
    }
}

// A SEEK failure is a mechanical problem: nothing is captured, and no sense
// data are read for it.
TEST_F(QuickTest, FailedSeekIsNotCaptured) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.faults = {"seek-idnf"};
    Start(drive);
    EXPECT_FALSE(app->RunQuickTest(position));
    EXPECT_EQ(app->errorClass, 3);
    EXPECT_EQ(Record().currentStep, 5);
    EXPECT_EQ(Sent(wire::kOpSeek).size(), 1u);
    EXPECT_TRUE(Sent(wire::kOpReadSense).empty());
    EXPECT_EQ(Record().badBlockCount, 0);
}

TEST_F(QuickTest, DrivesWithoutUsableSmartPassBothChecks) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.smart.supported = false;
    Start(drive);
    EXPECT_TRUE(app->RunQuickTest(position));
    EXPECT_EQ(app->smartResult, 1);
    EXPECT_TRUE(Marked(1));
    EXPECT_TRUE(Marked(6));
    EXPECT_EQ(Record().currentStep, 0);
}

// Only families 3155 and 3160 are judged by their attribute thresholds and
// error lists as well; the others by RETURN STATUS alone.
TEST_F(QuickTest, AttributesAndErrorListsCountForTwoFamilies) {
    struct Case {
        const char* model;
        FamilyCode family;
        uint8_t attributeVerdict;  // smartResult with a failing pre-failure attribute
        uint8_t historyVerdict;    // smartResult with a fatal error-list entry
    } cases[] = {
        {"ZORVALE KRS6761EW", 3155, 0x31, 0x30},
        {"ZORVALE KRL6250AGW", 3160, 0x31, 0x30},
        {"ZORVALE KRS6761EG", 3150, 1, 1},
        {"ZORVALE KRQ6120AEG", 3105, 1, 1},
        {"ZORVALE KRJ6500AAW", 3171, 1, 1},
    };
    for (const Case& c : cases) {
        for (bool history : {false, true}) {
            SCOPED_TRACE(std::string(c.model) + (history ? " error list" : " attribute"));
            sim::DriveConfig drive = HealthyDrive(2000000);
            drive.model = c.model;
            if (history) {
                drive.errorLists.list31 = {{4, 0xC4, 0x01}};
            } else {
                drive.smart.attributes[1] = {5, 0x33, 100, 20};
            }
            Start(drive);
            ASSERT_EQ(app->familyCode, c.family);
            EXPECT_EQ(app->PreSmartCheck(position), 1);
            EXPECT_EQ(app->PostSmartCheck(position),
                      history ? c.historyVerdict : c.attributeVerdict);
        }
    }
}

// An error list that cannot be read reports no entries: what an earlier read
// left in the list (here another drive's fatal entries) does not fail this one.
TEST_F(QuickTest, UnreadableErrorListsReportNoEntries) {
    for (const char* fault : {"error-list-aborted", "guard-refused"}) {
        SCOPED_TRACE(fault);
        sim::DriveConfig drive = HealthyDrive(2000000);
        drive.faults = {fault};
        Start(drive);
        const uint8_t fatal[3] = {0x04, 0x03, 0x80};
        for (auto& entry : app->errorList) std::copy(fatal, fatal + 3, entry);
        app->errorListCount = 2;
        app->pageListCount = 3;

        EXPECT_EQ(app->PostSmartCheck(position), 1);
    }
}

// Drives smaller than the scanned areas: no command passes the last sector,
// and a drive smaller than one command is read with one shortened command.
TEST_F(QuickTest, SmallDrivesAreScannedUpToTheirLastSector) {
    for (uint32_t total : {200000u, 50000u, 300u, 200u}) {
        SCOPED_TRACE(total);
        Start(HealthyDrive(total));
        EXPECT_TRUE(app->RunQuickTest(position));
        const uint32_t innerStart = total > kInnerArea ? total - kInnerArea : 0;
        std::vector<TraceEntry> outer, inner;
        for (const TraceEntry& v : Sent(wire::kOpReadVerify)) {
            const bool outerDone =
                !outer.empty() && outer.back().Lba28() + outer.back().Count() == total;
            (outerDone ? inner : outer).push_back(v);
        }
        ExpectContiguous(outer, 0, total, {}, total);
        ExpectContiguous(inner, innerStart, total, {}, total);
        for (const TraceEntry& r : Sent(wire::kOpReadSectors)) ASSERT_LE(r.Lba28() + 64, total);
        EXPECT_EQ(Record().logCount, 0);
    }
}

struct LoggedBlock {
    uint32_t lba;
    uint8_t step;
};

struct BadSectorCase {
    const char* name;
    uint32_t total;
    std::vector<uint32_t> bad;
    std::vector<LoggedBlock> logged;  // in log order
};

// Unreadable sectors are logged with the step that met them and the scan
// goes on at the next sector, never reading past T - 1.
TEST_F(QuickTest, UnreadableSectorsAreLoggedAndSkipped) {
    const BadSectorCase cases[] = {
        {"one in the first 150 MB", 2000000, {1000}, {{1000, 3}}},
        {"two in one outer command", 2000000, {1000, 1010}, {{1000, 3}, {1010, 3}}},
        {"in the inner scan's last command", 2000000, {1999900}, {{1999900, 4}}},
        {"in the command before the last", 2000000, {1999700}, {{1999700, 4}}},
        {"the drive's last sector", 2000000, {1999999}, {{1999999, 4}}},
        // The read half's LBAs clamped to T - 64 reach the last sectors too.
        {"in the last 256 sectors of an odd capacity", 2000077, {1999822, 2000074},
         {{1999822, 4}, {2000074, 4}, {2000074, 5}}},
        {"a drive smaller than the outer area: both scans meet it", 200000, {199990},
         {{199990, 3}, {199990, 4}}},
    };
    for (const BadSectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t>& bad = c.bad;
        sim::DriveConfig drive = HealthyDrive(c.total);
        drive.badSectors = bad;
        Start(drive);

        EXPECT_TRUE(app->RunQuickTest(position));

        ASSERT_EQ(Record().logCount, c.logged.size());
        EXPECT_EQ(Record().badBlockCount, c.logged.size());
        EXPECT_EQ(Record().currentStep, c.logged.back().step) << "the step that logged the last one";
        for (size_t i = 0; i < c.logged.size(); ++i) {
            const uint8_t* reg = Record().regLog[i];
            const uint32_t lba = LbaFromRegisters(reg[3], reg[4], reg[5], reg[6]);
            EXPECT_EQ(lba, c.logged[i].lba);
            EXPECT_EQ(Record().cmdLog[i][0], c.logged[i].step);
            EXPECT_EQ(Record().regLog[i][0], c.logged[i].step);
            EXPECT_EQ(Record().cmdLog[i][7],
                      c.logged[i].step == 5 ? wire::kOpReadSectors : wire::kOpReadVerify);
        }
        const uint32_t outerEnd = std::min(c.total, kOuterArea);
        const uint32_t innerStart = c.total > kInnerArea ? c.total - kInnerArea : 0;
        std::vector<TraceEntry> outer, inner;
        bool innerStarted = false;
        for (const TraceEntry& v : Sent(wire::kOpReadVerify)) {
            if (!innerStarted && v.Lba28() == innerStart && !outer.empty() &&
                outer.back().Lba28() + outer.back().Count() >= outerEnd) {
                innerStarted = true;
            }
            (innerStarted ? inner : outer).push_back(v);
        }
        ExpectContiguous(outer, 0, outerEnd, bad, c.total);
        ExpectContiguous(inner, innerStart, c.total, bad, c.total);
    }
}

// Unreadable sectors under a random read are logged with step 5; the reads go
// on.  The logged read goes straight on with the next one, without the poll and
// the progress check: when it was the 101st read, its cell and the half's later
// ones stay unpainted until the cell at the half's end.
TEST_F(QuickTest, UnreadableSectorUnderARandomReadIsLogged) {
    const uint32_t total = 2000000;
    struct Case {
        int read;               // index of the read that meets the bad sector
        std::string readHalf;   // cells of columns 55..64 afterwards
    } cases[] = {
        {0, "##########"},
        {100, ".........#"},
        {102, "##########"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        uint32_t state = 1;
        for (int i = 0; i < 1000; ++i) diag::RandomLba(&state, total);
        std::vector<uint32_t> reads;
        for (int i = 0; i < 1000; ++i) reads.push_back(diag::RandomLba(&state, total));
        const uint32_t bad = reads[c.read] + 10;
        // The sector lies under this read alone and outside both scanned areas.
        for (int i = 0; i < 1000; ++i) {
            if (i != c.read) {
                ASSERT_FALSE(reads[i] <= bad && bad < reads[i] + 64) << i;
            }
        }
        ASSERT_TRUE(bad >= kOuterArea && bad < total - kInnerArea);
        sim::DriveConfig drive = HealthyDrive(total);
        drive.badSectors = {bad};
        Start(drive);

        EXPECT_TRUE(app->RunQuickTest(position));

        EXPECT_EQ(Record().logCount, 1);
        EXPECT_EQ(Record().currentStep, 5);
        EXPECT_EQ(Record().cmdLog[0][0], 5);
        EXPECT_EQ(Record().cmdLog[0][7], wire::kOpReadSectors);
        EXPECT_EQ(Sent(wire::kOpReadSectors).size(), 1000u);
        EXPECT_EQ(PaintedCells(kBarRow, 15, 54), std::string(40, '#'));
        EXPECT_EQ(PaintedCells(kBarRow, 55, 65), c.readHalf + ".");
        EXPECT_TRUE(Marked(5));
    }
}

// The random LBAs come from a generator started once per program run: the
// SEEKs take the first 1000, the reads the next 1000, and a second test in the
// same run goes on with the sequence.  None lies above T - 64.
TEST_F(QuickTest, RandomLbasOfTheFirstRunAndTheNext) {
    const uint32_t total = 40000000;
    Start(HealthyDrive(total));
    ASSERT_TRUE(app->RunQuickTest(position));

    const auto seeks = Sent(wire::kOpSeek);
    ASSERT_EQ(seeks.size(), 1000u);
    EXPECT_EQ(seeks[0].Lba28(), 7805670u);
    EXPECT_EQ(seeks[1].Lba28(), 36538573u);
    EXPECT_EQ(seeks[2].Lba28(), 26191780u);
    uint32_t state = 1;
    for (const TraceEntry& c : seeks) ASSERT_EQ(c.Lba28(), diag::RandomLba(&state, total));
    for (const TraceEntry& c : Sent(wire::kOpReadSectors)) {
        ASSERT_EQ(c.Lba28(), diag::RandomLba(&state, total));
        ASSERT_EQ(c.Count(), 64u);
        ASSERT_LE(c.Lba28(), total - 64);
    }

    PrepareNextQuickTest();
    ASSERT_TRUE(app->RunQuickTest(position));
    EXPECT_EQ(Sent(wire::kOpSeek).front().Lba28(), diag::RandomLba(&state, total));
}

struct AbortCase {
    const char* name;
    const char* keys;
    int stepsMarked;  // steps marked finished when the test ended
    size_t maxVerifies, maxSeeks, maxReads;
    bool estimated;  // compMinutes computed (step 3 passed, no abort right after)
};

// F10 confirmed inside a step or between steps ends the test as aborted: true
// with abortRequested 1, no end time, nothing after the step.
TEST_F(QuickTest, ConfirmedAbortEndsTheTest) {
    const AbortCase cases[] = {
        {"while the pre-SMART check runs (no polling inside)", "+0:F10 Enter", 1, 0, 0, 0, false},
        {"during the buffer test", "+4:F10 Enter", 2, 0, 0, 0, false},
        {"during the outer scan", "+500:F10 Enter", 3, 1199, 0, 0, false},
        {"during the seeks", "+5000:F10 Enter", 5, 1600, 999, 0, true},
        {"during the random reads", "+20000:F10 Enter", 5, 1600, 1000, 999, true},
    };
    for (const AbortCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(HealthyDrive(2000000), c.keys);
        app->clockTime[1] = {};

        EXPECT_TRUE(app->RunQuickTest(position));

        EXPECT_EQ(app->abortRequested, 1);
        // Slot 1 is not read at the end; after step 3 it still holds the
        // outer scan's end, seconds before the abort.
        if (c.estimated) {
            EXPECT_LT(CTalq::FromBcd(app->clockTime[1].seconds),
                      CTalq::FromBcd(machine->RtcTime().seconds) - 1);
        } else {
            EXPECT_EQ(app->clockTime[1].hours | app->clockTime[1].minutes |
                          app->clockTime[1].seconds,
                      0)
                << "no end time";
        }
        EXPECT_EQ(app->compMinutes != 0, c.estimated);
        EXPECT_LE(Sent(wire::kOpReadVerify).size(), c.maxVerifies);
        EXPECT_LE(Sent(wire::kOpSeek).size(), c.maxSeeks);
        EXPECT_LE(Sent(wire::kOpReadSectors).size(), c.maxReads);
        for (int step = 1; step <= c.stepsMarked; ++step) EXPECT_TRUE(Marked(step)) << step;
        for (int step = c.stepsMarked + 1; step <= 6; ++step) EXPECT_TRUE(Untouched(step)) << step;
    }
}

// F10 answered No or Esc: the question goes away and the scan continues.
TEST_F(QuickTest, AbortDeclinedContinuesTheTest) {
    for (const char* keys : {"+500:F10 Right Enter", "+500:F10 Esc"}) {
        SCOPED_TRACE(keys);
        Start(HealthyDrive(2000000), keys);
        EXPECT_TRUE(app->RunQuickTest(position));
        EXPECT_EQ(app->abortRequested, 0);
        EXPECT_TRUE(script->Finished()) << "the F10 arrived during the test";
        EXPECT_EQ(Verifies(0, kOuterArea).size(), 1200u);
        for (int step = 1; step <= 6; ++step) EXPECT_TRUE(Marked(step)) << step;
        EXPECT_EQ(PaintedCells(kBarRow), Cells(50));
    }
}

// The interactive flow's QUICK TEST branch: the device is selected on its
// channel first, the record prepared (times and bad-block count cleared, the
// log count kept) and the drive identified again before it is tested.
TEST_F(QuickTest, InteractiveBranchPreparesTheDriveBeforeTesting) {
    const uint32_t total = 3000000;
    Start(HealthyDrive(total, 3));
    Record().quickStart[0] = 9;
    Record().compElapsed[2] = 7;
    Record().badBlockCount = 2;
    Record().logCount = 2;
    Record().currentStep = 6;
    Record().tested = 0;
    app->totalSectors = 12345;  // as left by the identification of another drive

    EXPECT_TRUE(app->RunQuickTestBranch(position));

    ASSERT_FALSE(machine->firstWrites.empty());
    EXPECT_EQ(machine->firstWrites[0], (std::pair<uint16_t, uint8_t>{0x176, 0x10}));
    ASSERT_FALSE(machine->Commands().empty());
    EXPECT_EQ(machine->Commands()[0].command, wire::kOpIdentify) << "identified before the test";
    EXPECT_EQ(Record().tested, 1);
    EXPECT_EQ(Record().quickStart[0], 0);
    EXPECT_EQ(Record().compElapsed[2], 0);
    EXPECT_EQ(Record().badBlockCount, 0);
    EXPECT_EQ(Record().logCount, 2);
    EXPECT_EQ(Record().currentStep, 0);
    EXPECT_EQ(Verifies(total - kInnerArea, total).size(), 400u) << "the scans use this drive's T";
}

TEST_F(QuickTest, TestScreen) {
    sim::DriveConfig drive = HealthyDrive(2000000);
    drive.model = "ZORVALE KRL6250AGW-LONGER-THAN-TWENTY";
    drive.serial = "            AB12";
    Start(drive, "+0:F10 Enter");  // ends the test right after step 1
    EXPECT_TRUE(app->RunQuickTest(position));

    EXPECT_EQ(CharPicture({12, 7, 74, 8}), R"(
|Drive No.    : 0            Model Number : ZORVALE KRL6250AGW-L|
|Serial Number:         AB12 Firmware Rev.: RL62A05             |
)");
    EXPECT_EQ(CharPicture({12, 10, 70, 21}), R"(
|                        QUICK TEST                         |
|   The following tests are being performed on the drive.   |
|  [o] Pre-SMART Check                                      |
|  [ ] Buffer Write/Read Test                               |
|  [ ] Media Scan for Outer Area (LBA first 150MB)          |
|  [ ] Media Scan for Inner Area (LBA last 50MB)            |
|  [ ] Fundamental Seek Test (Random Seek and Random Read)  |
|  [ ] Post-SMART Check                                     |
|                                                           |
|   ▒▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒│▒▒▒▒▒▒▒▒▒▒     |
|   0%        20%       40%       60%       80%       100%  |
|                                                           |
)");
    const Legend legend = {{'g', 0x20}, {'y', 0x2E}, {'b', 0x2F}};
    EXPECT_EQ(AttrPicture({14, 19, 66, 20}, legend), R"(
|gbbbbbbbbbbybbbbbbbbbybbbbbbbbbybbbbbbbbbybbbbbbbbbbg|
|gyyggggggggyyygggggggyyygggggggyyygggggggyyygggggggyy|
)");
    EXPECT_EQ(Text(2, 25, 22), "F10 Abort Current Test");
    EXPECT_EQ(Attr(2, 25), 0x74);
    EXPECT_EQ(Attr(6, 25), 0x70);
}

}  // namespace
}  // namespace test
