// The runs started with arguments: the silent run's exit statuses and the
// record it leaves on the drive, and the run with a summary screen, its
// error boxes and its end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "outcome_fixture.h"
#include "ui/colors.h"

namespace outcome_test {
namespace {

// Boots a fresh simulated PC for each case, runs the program with arguments and compares the
// outcome with fixed expectations. Boot comes first, since the application state and the recorded
// key waits belong to that boot; then keys are queued, the program runs, and the checks read its
// status, standard output, stored record and screens. SilentRun expects a status that tells the
// result and no key waits apart from the quit question, while SummaryRun expects status 0 after a
// run that had enough memory and finds the result on the screen. Two tests call the program's
// inner steps directly and therefore free the buffers themselves.
const char kClosingLines[] =
    "Thank you for using TALQ.\nPlease remove DOS diskette from the PC and turn the power off.\n";
// Compared as the whole standard output, so the closing lines must be absent when memory runs out.
// Both kinds of run share this text, but the silent one ends with status 246 and the summary one
// with status 1.
const char kOutOfMemory[] = "Insufficient Memory for TALQ program.\n";
// A value-initialized record, expected wherever no result was saved, including positions that hold
// no drive.
const StoredRecord kNothing = {};

// The two models are refused in different ways: this one gives silent status 241, the next one
// 242, and each has its own error box in the run with a summary.
const char kOtherModel[] = "TORVIK TD120A";
const char kUnsupportedModel[] = "ZORVALE KXA2040EG";

// Enough for the two transfer buffers but not for the drive records.
constexpr uint64_t kBuffersOnly = CAta::kReadBufferBytes + CAta::kWriteBufferBytes + 100;

// Searches row by row, so a text that wraps onto a second row is not found. The match is exact,
// including case and spaces.
bool Shows(const test::Screen& screen, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
        if (OutcomeTest::TextOnScreen(screen, row).find(text) != std::string::npos) return true;
    }
    return false;
}

sim::DriveConfig WithBadSectors(std::vector<uint32_t> sectors) {
    sim::DriveConfig drive = SupportedDrive();
    drive.badSectors = std::move(sectors);
    return drive;
}

// Changes nothing but the model, so a refusal of this drive can be put down to the model alone.
sim::DriveConfig OtherDrive(int position, const char* model) {
    sim::DriveConfig drive = SupportedDrive(position);
    drive.model = model;
    return drive;
}

// The rows of the table fill this aggregate by position, and trailing members may be left out. A
// row that sets only memoryBytes must still spell out nullptr and -1 before it, and a new member
// belongs at the end.
struct SilentCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<sim::DriveConfig> drives;
    // When a test fails with a saved record, this equals the low byte of the error code: A131h
    // gives 31h. A refused record gives 152, which is 98h, the same 98 that the summary run shows
    // in A198.
    int status;
    // Expected at position 0 after the run. The second value of Stored is 0 for the codes ending
    // in 00 and 1 for the failures in this table.
    StoredRecord stored;
    // Optional: F10 typed while this text is shown, answered with Enter
    // (Yes); a refused record write; a memory size.
    const char* abortDuring = nullptr;
    // Counts the records stored before the refusal starts; -1 refuses none. With 1,
    // RefusingRecordAfter sets nth to 2, so the QUICK TEST's record is kept and the next one is
    // refused.
    int refuseRecordWritesFrom = -1;
    // 0 keeps the machine's default size.
    uint64_t memoryBytes = 0;
};

class SilentRun : public OutcomeTest {};

TEST_F(SilentRun, ExitStatusAndTheRecordOnTheDrive) {
    const SilentCase cases[] = {
        {"lone S, clean drive", {"S"}, {SupportedDrive()}, 0, Stored(0xA000, 0)},
        {"S Q, clean drive", {"S", "Q"}, {SupportedDrive()}, 0, Stored(0xA000, 0)},
        {"S C, clean drive", {"S", "C"}, {SupportedDrive()}, 0, Stored(0xB000, 0)},
        {"lower-case s c", {"s", "c"}, {SupportedDrive()}, 0, Stored(0xB000, 0)},
        {"S C, one bad block in the COMPREHENSIVE TEST", {"S", "C"},
         {WithBadSectors({kMiddleSectors[0]})}, 1, Stored(0xB101, 1)},
        {"S, one bad block in the QUICK TEST", {"S"}, {WithBadSectors({kOuterSector})}, 1,
         Stored(0xA101, 1)},
        {"S C, one bad block in the QUICK TEST: no COMPREHENSIVE TEST", {"S", "C"},
         {WithBadSectors({kOuterSector, kMiddleSectors[0]})}, 1, Stored(0xA101, 1)},
        {"S, the bad-block log filled up", {"S"},
         {WithBadSectors({100, 2000, 3000, 40000, 50000, 60000, 70000, 80000, 90000, 100000})}, 1,
         Stored(0xA101, 1)},
        {"S, post-SMART attribute at its threshold", {"S"},
         {[] {
             sim::DriveConfig d = SupportedDrive();
             d.smart.attributes[1] = {5, 0x33, 100, 36};
             return d;
         }()},
         0x31, Stored(0xA131, 1)},
        // The error history fails the drive at step 6 while its sense data
        // still report the sector the outer scan logged.
        {"S, fatal error history after an unreadable sector", {"S"},
         {[] {
             // The same bad sector on the unchanged drive gives A101h in an earlier row; here the
             // result must be A130h, so the logged sector must not decide the code.
             sim::DriveConfig d = WithBadSectors({kOuterSector});
             d.model = "ZORVALE KRS6761EW";
             d.errorLists.list31 = {{4, 0x03, 0x80}};
             return d;
         }()},
         0x30, Stored(0xA130, 1)},
        {"S, hardware error", {"S"},
         {[] {
             sim::DriveConfig d = SupportedDrive();
             d.faults = {"hardware-error"};
             // The place of the fault chooses the test that fails: the outer sector stops the
             // QUICK TEST and gives A105h, while the middle sector in the next row is reached by
             // the COMPREHENSIVE TEST and gives B105h.
             d.faultLbas["hardware-error"] = kOuterSector;
             return d;
         }()},
         0x05, Stored(0xA105, 1)},
        {"S C, hardware error in the COMPREHENSIVE TEST", {"S", "C"},
         {[] {
             sim::DriveConfig d = SupportedDrive();
             d.faults = {"hardware-error"};
             d.faultLbas["hardware-error"] = kMiddleSectors[0];
             return d;
         }()},
         0x05, Stored(0xB105, 1)},
        {"S, record refused", {"S"},
         {[] {
             sim::DriveConfig d = SupportedDrive();
             // Refuses the first record already, so nothing is stored, unlike the next row, where
             // A000h from the QUICK TEST survives.
             d.faults = {"log-write-refused"};
             return d;
         }()},
         152, kNothing},
        {"S C, record of the COMPREHENSIVE TEST refused", {"S", "C"}, {SupportedDrive()}, 152,
         Stored(0xA000, 0), nullptr, 1},
        {"S, no drive at all", {"S"}, {}, 240, kNothing},
        {"S, a drive at position 1 only", {"S"}, {SupportedDrive(1)}, 240, kNothing},
        {"S, another supplier's drive", {"S"}, {OtherDrive(0, kOtherModel)}, 241, kNothing},
        {"S, a ZORVALE model not supported", {"S"}, {OtherDrive(0, kUnsupportedModel)}, 242,
         kNothing},
        {"S, QUICK TEST aborted", {"S"}, {SupportedDrive()}, 243, kNothing,
         "Media Scan for Outer Area"},
        {"S C, COMPREHENSIVE TEST aborted: the QUICK TEST stays saved", {"S", "C"},
         {SupportedDrive()}, 244, Stored(0xA000, 0), "Media Scan for All Area"},
        {"S, no memory for the buffers", {"S"}, {SupportedDrive()}, 246, kNothing, nullptr, -1,
         32768},
        {"S, no memory for the drive records", {"S"}, {SupportedDrive()}, 246, kNothing, nullptr,
         -1, kBuffersOnly},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MachineConfig config;
        config.drives = c.drives;
        // The row without drives has no element 0 to change. For the others, a count of -1 hands
        // the drive back as it was.
        if (!config.drives.empty()) {
            config.drives[0] = RefusingRecordAfter(config.drives[0], c.refuseRecordWritesFrom);
        }
        if (c.memoryBytes != 0) config.memoryBytes = c.memoryBytes;
        test::BenchMachine& m = Boot(config);
        // Set after Boot because the trigger belongs to the new machine. F10 brings up the quit
        // question, and the queued Enter answers it.
        if (c.abortDuring != nullptr) {
            m.typeWhenShown = {c.abortDuring, "F10"};
            Keys("Enter");
        }

        EXPECT_EQ(RunProgram(c.args), c.status);

        EXPECT_EQ(StoredAt(0), c.stored);
        // No dialog, summary or key wait; only the quit question of F10.
        EXPECT_EQ(waits().size(), c.abortDuring != nullptr ? 1u : 0u);
        if (c.abortDuring != nullptr) {
            // Separates a text that did not appear, so that F10 was not typed, from an abort that
            // was handled wrongly.
            EXPECT_TRUE(m.typeWhenShown.typed);
        }
        const bool noMemory = c.status == 246;
        // Apart from the memory message a silent run prints nothing, not even the closing lines.
        EXPECT_EQ(m.StandardOutputText(), noMemory ? kOutOfMemory : "");
        // The transfer buffers are given back, whatever the way out.
        EXPECT_FALSE(app->buffersAllocated);
        // An upper bound rather than zero, so smaller allocations may still be held at this point.
        EXPECT_LT(m.BytesAllocated(), 32768u);
    }
}

// The refused model ends both runs before a test starts, so the count covers just the start and
// the refusal. Q must pulse one reset over both channels, S none.
TEST_F(SilentRun, OnlyTheUnattendedRunWithASummaryResetsTheDrive) {
    for (const char* mode : {"S", "Q"}) {
        SCOPED_TRACE(mode);
        Boot({OtherDrive(0, kOtherModel)});
        // Closes the error box of the Q run; the silent run shows no box and has no use for the
        // key.
        Keys("Enter");
        RunProgram({mode});
        EXPECT_EQ(SoftResets(), std::string(mode) == "Q" ? 1 : 0);
    }
}

// A failed test without a classified cause keeps the earlier code; the run
// saves nothing and reports the catch-all detail.
TEST_F(SilentRun, FailureWithoutAClassReturnsTheCatchAllDetail) {
    Boot({SupportedDrive()});
    CTalq::DriveCounts counts;
    ASSERT_TRUE(app->StartUnattendedRun(false, &counts));
    // Sets by hand the state of a test that ended without a classified error, which the next loop
    // settles for both phases in turn.
    app->records[0].tested = 1;
    app->errorClass = 0;
    for (TestPhase phase : {TestPhase::Quick, TestPhase::Comprehensive}) {
        bool codeless = false;
        // 99h is 153, one above the 152 of a refused record, and it is the same for both phases.
        // The codeless flag starts as false on each pass, so the call itself must set it.
        EXPECT_EQ(app->SettleUnattendedTest(0, phase, false, false, &codeless), 0x99);
        EXPECT_TRUE(codeless);
        // The code was 0 before the call, so 0 here means it was left alone. The braces pass a
        // temporary uint16_t to the macro, which takes its arguments by reference.
        EXPECT_EQ(uint16_t{app->records[0].errorCode}, 0);
        EXPECT_EQ(StoredAt(0), kNothing);
    }
    // RunProgram is not used here, so its own release of the buffers does not take place.
    app->FreeBuffers();
}

// The common start: the title stays, and of the identification window only
// the first ten cells of its bar are painted; the other positions are
// never looked at.
TEST_F(SilentRun, CommonStartLooksAtPositionZeroOnly) {
    // The second drive is bait: a search of all positions would find it and change the counts, its
    // record and its row.
    Boot({SupportedDrive(), OtherDrive(2, kOtherModel)});
    // Starts from 9 so that a count the call leaves untouched cannot pass for the expected 1 or 0.
    CTalq::DriveCounts counts{9, 9};
    ASSERT_TRUE(app->StartUnattendedRun(false, &counts));
    EXPECT_EQ(counts.ownBrand, 1);
    EXPECT_EQ(counts.other, 0);
    EXPECT_EQ(app->records[0].driveClass, kClassSupported);
    EXPECT_EQ(app->records[2].driveClass, 0);
    EXPECT_STREQ(app->records[2].model, "");
    // The 15 characters of text and 56 blanks make 71, the width of the table row that
    // ExpectSummary reads.
    EXPECT_EQ(Row(2), "  Drive 2: None" + std::string(56, ' '));
    EXPECT_EQ(app->timeoutSeconds, 60);
    // Nothing has waited for a key, so waits() holds no picture and the screen is read directly.
    const test::Screen screen = test::Screen::Current();
    EXPECT_NE(TextOn(screen, 1, 2, 80).find("Zorvale ATA Hard Disk Drive Diagnostic Tool"),
              std::string::npos);
    for (int column = 20; column <= 29; ++column) {
        EXPECT_EQ(screen.Attr(column, 14), 0x22) << column;
        EXPECT_EQ(screen.Char(column, 14), ' ') << column;
    }
    // Column 30 is the eleventh cell, which must still be unpainted: the bar covers columns 20 to
    // 29.
    EXPECT_NE(screen.Attr(30, 14), 0x22);
    EXPECT_FALSE(Shows(screen, "Identifying"));
    app->FreeBuffers();
}

// Holds the checks shared by the runs that reach the summary. They assume a drive at position 0
// alone, since the rows of positions 1 to 3 must read None.
class SummaryRun : public OutcomeTest {
protected:
    // The summary as it waits for Enter or Esc.
    void ExpectSummary(const test::Screen& s, const std::string& counts, const std::string& row0) {
        EXPECT_EQ(TextOn(s, 2, 25, 22), "Press any key to exit.");
        EXPECT_EQ(s.Attr(2, 25), 0x74);
        EXPECT_EQ(TextOn(s, 27, 7, 26), " HDD System Configuration ");
        EXPECT_EQ(s.Attr(28, 7), ui::Attr(ui::kYellow, ui::kCyan));
        EXPECT_EQ(s.Attr(2, 7), ui::Attr(ui::kBlack, ui::kCyan));
        EXPECT_EQ(TextOn(s, 13, 18, static_cast<int>(counts.size())), counts);
        EXPECT_EQ(TextOn(s, 13, 19, 32), "are connected to your system.   ");
        EXPECT_EQ(TextOn(s, 13, 20, 45), "The test result had been saved automatically.");
        EXPECT_EQ(s.Attr(13, 18), 0x20);
        EXPECT_EQ(s.Attr(13, 20), 0x20);
        // The brand name has its own colour. The counts line starts at column 13 with "1 ", so the
        // seven letters of ZORVALE fill columns 15 to 21.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(s.Attr(15 + i, 18), 0x24) << i;
        EXPECT_EQ(TextOn(s, 5, 9, 71), "  DRIVE NO.       MODEL                SERIAL NO.   STATUS    CODE     ");
        // Compares only as many cells as row0 has, so whatever follows the code in the row is not
        // checked.
        EXPECT_EQ(TextOn(s, 5, 10, static_cast<int>(row0.size())), row0);
        for (int p = 1; p < 4; ++p) {
            EXPECT_EQ(TextOn(s, 5, 10 + p, 15), "  Drive " + std::to_string(p) + ": None");
        }
    }
};

TEST_F(SummaryRun, SummaryAfterTheTests) {
    const struct {
        const char* name;
        const char* mode;
        sim::DriveConfig drive;
        StoredRecord stored;
        const char* row;
        // False for a C run whose QUICK TEST fails, because the second test is then not started.
        bool comprehensiveRan;
    } cases[] = {
        {"Q, clean drive", "Q", SupportedDrive(), Stored(0xA000, 0), "PASS     A000L8", false},
        {"C, clean drive", "C", SupportedDrive(), Stored(0xB000, 0), "PASS     B000L8", true},
        {"lower-case q", "q", SupportedDrive(), Stored(0xA000, 0), "PASS     A000L8", false},
        {"C, one bad block in the QUICK TEST", "C", WithBadSectors({kOuterSector}),
         Stored(0xA101, 1), "FAIL     A101L8", false},
        {"C, one bad block in the COMPREHENSIVE TEST: no offer", "C",
         WithBadSectors({kMiddleSectors[0]}), Stored(0xB101, 1), "FAIL     B101L8", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::BenchMachine& m = Boot({c.drive});
        Keys("Enter");
        // The status stays 0 even when the drive fails; the result is found in the summary row and
        // the record.
        EXPECT_EQ(RunProgram({c.mode}), 0);
        EXPECT_EQ(m.StandardOutputText(), kClosingLines);
        EXPECT_EQ(StoredAt(0), c.stored);
        // Must be an ASSERT, because the picture at index 0 is read below.
        ASSERT_EQ(waits().size(), 1u) << "the summary alone waits";
        EXPECT_EQ(Dialogs(), std::vector<int>{});
        ExpectSummary(waits()[0].screen, "1 ZORVALE HDD(s) and 0 HDD(s) (Other Supplier)",
                      std::string(kRowStart) + c.row);
        const uint8_t* compStart = app->records[0].compStart;
        // One nonzero byte of the three is enough to show that the start of the COMPREHENSIVE TEST
        // was noted.
        EXPECT_EQ(compStart[0] != 0 || compStart[1] != 0 || compStart[2] != 0, c.comprehensiveRan);
        EXPECT_FALSE(app->buffersAllocated);
        EXPECT_LT(m.BytesAllocated(), 32768u);
    }
}

TEST_F(SummaryRun, RefusedRecordShowsTheFailBoxThenTheSummary) {
    const struct {
        const char* name;
        const char* mode;
        int refuseRecordWritesFrom;  // records stored before the drive refuses
        const char* code;
        StoredRecord stored;
    } cases[] = {
        {"Q, record of the QUICK TEST refused", "Q", 0, "A198L8", kNothing},
        // The QUICK TEST's record stays; the refused one is not retried.
        {"C, record of the COMPREHENSIVE TEST refused", "C", 1, "B198L8", Stored(0xA000, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot({RefusingRecordAfter(SupportedDrive(), c.refuseRecordWritesFrom)});
        // One key for each wait: x closes the fail box and Esc ends the summary.
        Keys("x Esc");
        EXPECT_EQ(RunProgram({c.mode}), 0);
        EXPECT_EQ(Dialogs(), std::vector<int>{1});
        // The label takes 14 characters and the code with its suffix 6, which makes the 20 cells
        // read here.
        EXPECT_EQ(TextOn(At(1).screen, 15, 12, 20), std::string("Error Code  : ") + c.code);
        ASSERT_EQ(waits().size(), 2u);
        ExpectSummary(waits()[1].screen, "1 ZORVALE HDD(s) and 0 HDD(s) (Other Supplier)",
                      std::string(kRowStart) + "FAIL     " + c.code);
        EXPECT_EQ(StoredAt(0), c.stored);
    }
}

TEST_F(SummaryRun, ErrorBoxesEndTheRunWithoutATest) {
    const struct {
        const char* name;
        const char* mode;
        std::vector<sim::DriveConfig> drives;
        const char* keys;
        int textRow;
        const char* text;
        // Equals the number of keys typed. In the row with "x Space Esc" the first two keys leave
        // the box open, so it waits three times.
        size_t waits;
    } cases[] = {
        {"Q, another supplier's drive", "Q", {OtherDrive(0, kOtherModel)}, "Enter", 12,
         " Cannot perform test on NON-ZORVALE HDD! ", 1},
        {"C, a model not supported, closed with Enter", "C", {OtherDrive(0, kUnsupportedModel)},
         "Enter", 13, " Cannot perform test on non-supported ZORVALE HDD ", 1},
        {"C, a model not supported: other keys do not close it", "C",
         {OtherDrive(0, kUnsupportedModel)}, "x Space Esc", 13,
         " Cannot perform test on non-supported ZORVALE HDD ", 3},
        {"Q, a drive at position 1 only", "Q", {SupportedDrive(1)}, "x", 7,
         "No Hard Disk Drive has been identified in your system.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::BenchMachine& m = Boot(c.drives);
        Keys(c.keys);
        EXPECT_EQ(RunProgram({c.mode}), 0);
        EXPECT_EQ(m.StandardOutputText(), kClosingLines);
        ASSERT_EQ(waits().size(), c.waits);
        EXPECT_NE(TextOn(waits()[0].screen, 1, c.textRow, 80).find(c.text), std::string::npos);
        EXPECT_FALSE(Shows(waits()[0].screen, "QUICK TEST")) << "no test ran";
        EXPECT_EQ(app->records[0].tested, 0);
        // Looks at all four positions because one row has its drive at position 1, which must stay
        // unwritten too.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(StoredAt(p), kNothing) << p;
        EXPECT_FALSE(app->buffersAllocated);
        EXPECT_LT(m.BytesAllocated(), 32768u);
    }
}

// Aborts the first test of a C run, so neither a record nor the tested mark may remain. Unlike the
// silent run with its 243, this one ends with 0 and the closing lines.
TEST_F(SummaryRun, AbortedTestEndsTheRunWithoutASummary) {
    test::BenchMachine& m = Boot({SupportedDrive()});
    m.typeWhenShown = {"Media Scan for Outer Area", "F10"};
    Keys("Enter");
    EXPECT_EQ(RunProgram({"C"}), 0);
    EXPECT_TRUE(m.typeWhenShown.typed);
    ASSERT_EQ(waits().size(), 1u);
    EXPECT_TRUE(Shows(waits()[0].screen, "Are you sure you want to quit?"));
    EXPECT_EQ(m.StandardOutputText(), kClosingLines);
    EXPECT_EQ(StoredAt(0), kNothing);
    EXPECT_EQ(app->records[0].tested, 0);
}

TEST_F(SummaryRun, OutOfMemoryEndsWithStatusOne) {
    // Both elements must have the type uint64_t for the list to be deduced. The first size is too
    // small for the transfer buffers, the second leaves 100 bytes beyond them.
    for (uint64_t memory : {uint64_t{32768}, kBuffersOnly}) {
        SCOPED_TRACE(memory);
        sim::MachineConfig config;
        config.drives = {SupportedDrive()};
        config.memoryBytes = memory;
        test::BenchMachine& m = Boot(config);
        EXPECT_EQ(RunProgram({"Q"}), 1);
        EXPECT_EQ(m.StandardOutputText(), kOutOfMemory);
        // No keys are queued, as the run must end without asking for one.
        EXPECT_TRUE(waits().empty());
    }
}

}  // namespace
}  // namespace outcome_test
