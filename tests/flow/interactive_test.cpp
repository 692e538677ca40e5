// The interactive program from its first screen: the configuration screen,
// the refusals, the quit question, the no-drive end and the out-of-memory
// stop, driven by scripted keys on simulated machines.
#include <gtest/gtest.h>

#include <string>

#include "flow_fixture.h"
#include "support/screen_picture.h"
#include "ui/colors.h"

namespace flow_test {
namespace {

using test::AttrPicture;
using test::CharPicture;
using test::Screen;

// Compared with the whole standard output, so a scenario that expects these lines also fails when
// anything else is printed there.
const char kClosingLines[] =
    "Thank you for using TALQ.\nPlease remove DOS diskette from the PC and turn the power off.\n";
const char kOutOfMemory[] = "Insufficient Memory for TALQ program.\n";

const char kSupportedModel[] = "ZORVALE KRL6080AVEG";  // family 3160
const char kUnsupportedModel[] = "ZORVALE KXA2040EG";
const char kOtherModel[] = "TORVIK TD120A";

// One record for each of the four drive positions. It is what stays allocated at a regular end,
// and the last of the three allocations that the out-of-memory scenario makes fail.
constexpr size_t kRecordBlock = 4 * sizeof(DriveRecord);

// Attribute of a list row without the highlight. The tests tell the selected row from the others
// only by comparing with this and kHighlight.
constexpr uint8_t kItem = ui::Attr(ui::kBlack, ui::kCyan);
constexpr uint8_t kHighlight = ui::Attr(ui::kBlack, ui::kLightGray);

// Adds the expectations that many scenarios share. A scenario boots a machine, queues its keys and
// runs the program; kStillWaiting is the result expected when the script runs out while the
// program waits for another key, and the pictures in machine->atKeyReads then show what each key
// was typed at.
class InteractiveTest : public FlowTest {
protected:
    // The configuration screen as the user sees it while the list waits:
    // the counts line, the rows drawn by the list from `itemColumn`, and the
    // highlight on `highlighted`.
    void ExpectConfigurationScreen(const Screen& screen, const std::string& counts,
                                   const std::string (&rows)[4], int itemColumn,
                                   int highlighted) {
        // 0x18 and 0x19 are the up and down arrows of the PC character set. They count as one
        // column each, which gives the 46 columns compared here.
        EXPECT_EQ(TextOn(screen, 1, 25, 46), " ENTER Select Item  \x18\x19 Scroll Item  ESC Exit  ");
        // The key names stand out in red: ENTER in columns 2 to 6, the two arrows in 21 and 22,
        // ESC in 37 to 39. Column 8, checked after the loop, is the S of Select and stays black.
        const int red[] = {2, 3, 4, 5, 6, 21, 22, 37, 38, 39};
        for (int column : red) {
            EXPECT_EQ(screen.Attr(column, 25), ui::Attr(ui::kRed, ui::kLightGray)) << column;
        }
        EXPECT_EQ(screen.Attr(8, 25), ui::Attr(ui::kBlack, ui::kLightGray));
        EXPECT_EQ(TextOn(screen, 27, 7, 26), " HDD System Configuration ");
        EXPECT_EQ(screen.Attr(28, 7), ui::Attr(ui::kYellow, ui::kCyan));
        EXPECT_EQ(TextOn(screen, 13, 18, static_cast<int>(counts.size())), counts);
        EXPECT_EQ(screen.Attr(13, 18), ui::Attr(ui::kBlack, ui::kGreen));
        EXPECT_EQ(TextOn(screen, 13, 19, 55), "are connected to your system.  To start the QUICK TEST,");
        EXPECT_EQ(TextOn(screen, 13, 20, 47), "select a ZORVALE HDD and press the 'ENTER' key.");
        EXPECT_EQ(TextOn(screen, 13, 21, 44), "The test result will be saved automatically.");
        // Where the maker's name starts in the two lines that contain it. Both lines begin in
        // column 13: "2 " puts it in column 15 and "select a " in column 22. The first holds only
        // while the leading count has a single digit.
        for (const auto& [column, row] : {std::pair{15, 18}, std::pair{22, 20}}) {
            EXPECT_EQ(TextOn(screen, column, row, 7), "ZORVALE");
            for (int i = 0; i < 7; ++i) {
                EXPECT_EQ(screen.Attr(column + i, row), ui::Attr(ui::kRed, ui::kGreen))
                    << column + i << "," << row;
            }
        }
        EXPECT_EQ(screen.Attr(13, 20), ui::Attr(ui::kBlack, ui::kGreen));
        // Position p is drawn in screen row 10 + p. With highlighted = 2, row 12 must carry
        // kHighlight and rows 10, 11 and 13 kItem. The text is compared over the length of the
        // expected string, so a caller decides how much of the row it pins down.
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE("row of position " + std::to_string(p));
            EXPECT_EQ(TextOn(screen, itemColumn, 10 + p, static_cast<int>(rows[p].size())), rows[p]);
            EXPECT_EQ(screen.Attr(itemColumn, 10 + p), p == highlighted ? kHighlight : kItem);
        }
    }

    // The text is 15 characters long and the padding brings it to 71, so from column 5 the
    // comparison reaches column 75 and fails if anything else is left in the row.
    static std::string None(int position) {
        return "  Drive " + std::to_string(position) + ": None" + std::string(56, ' ');
    }
};

TEST_F(InteractiveTest, ConfigurationScreenWithBothRowLayouts) {
    // A narrow-layout drive with a 12-character serial number and a
    // wide-layout one with an 8-character serial number (both right-aligned
    // as the drives send them): their columns line up under the heading.
    Boot({Drive(0, kSupportedModel, "        ZV80A1234567"),
          Drive(2, "ZORVALE KWB4120AVEG", "            ZB12C345")});
    Keys(kAgree);
    // The keys end with the disclaimer, so the program is left waiting in the list and the last
    // picture is the configuration screen.
    ASSERT_EQ(RunProgram(), kStillWaiting);
    const Screen& screen = Waiting();
    // The region is given as left, top, right and bottom, counted from 1. The last line shows ¿¿
    // in place of the two arrows; their codes are checked in ExpectConfigurationScreen.
    EXPECT_EQ(CharPicture(screen, {1, 6, 80, 25}), R"(
|▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒|
|▒┌──────────────────────── HDD System Configuration ──────────────────────────┐▒|
|▒│                                                                            │▒|
|▒│    DRIVE NO.       MODEL                SERIAL NO.   STATUS    CODE        │▒|
|▒│    Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A         │▒|
|▒│    Drive 1: None                                                           │▒|
|▒│    Drive 2: ZORVALE KWB4120AVEG          ZB12C345     N/A      N/A         │▒|
|▒│    Drive 3: None                                                           │▒|
|▒│                                                                            │▒|
|▒└────────────────────────────────────────────────────────────────────────────┘▒|
|▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒                                                             ▒▒▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒   2 ZORVALE HDD(s) and 0 HDD(s) (Other Supplier)              ▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒   are connected to your system.  To start the QUICK TEST,     ▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒   select a ZORVALE HDD and press the 'ENTER' key.             ▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒   The test result will be saved automatically.                ▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒                                                               ▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒▒▒                                                             ▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒|
| ENTER Select Item  ¿¿ Scroll Item  ESC Exit                                    |
)");
    // The picture above holds characters only; this adds the colours. The 12-character serial
    // number starts in column 43 with three spaces after it, the 8-character one in column 45 with
    // five, so the first N/A falls in column 58 in both rows.
    ExpectConfigurationScreen(screen, "2 ZORVALE HDD(s) and 0 HDD(s) (Other Supplier)",
                              {"  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A",
                               None(1),
                               "  Drive 2: ZORVALE KWB4120AVEG          ZB12C345     N/A      N/A",
                               None(3)},
                              5, 0);
    // Both N/A fields of both rows stand under their headings.
    EXPECT_EQ(TextOn(screen, 57, 9, 6), "STATUS");
    EXPECT_EQ(TextOn(screen, 67, 9, 4), "CODE");
    EXPECT_EQ(screen.Attr(57, 9), ui::Attr(ui::kBlue, ui::kCyan));
    // Rows 10 and 12 belong to positions 0 and 2, the ones with a drive. N/A starts one column to
    // the right of the S of STATUS but exactly under the C of CODE.
    for (int row : {10, 12}) {
        EXPECT_EQ(TextOn(screen, 58, row, 3), "N/A") << row;
        EXPECT_EQ(TextOn(screen, 67, row, 3), "N/A") << row;
    }
}

TEST_F(InteractiveTest, OnlyAnotherSuppliersDrive) {
    Boot({Drive(0, kOtherModel, "TV120-000042")});
    Keys(std::string(kAgree) + " Enter");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    // Needed before the subtraction below, which would wrap around with fewer than two pictures.
    ASSERT_GE(machine->atKeyReads.size(), 2u);
    // The extra Enter is read in the list and opens the refusal box. The box makes the last
    // picture, so the list is the one before it.
    const Screen& list = machine->atKeyReads[machine->atKeyReads.size() - 2];
    ExpectConfigurationScreen(list, "0 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)",
                              {"  Drive 0: HDD (Other Supplier)", None(1), None(2), None(3)}, 5, 0);
}

TEST_F(InteractiveTest, RefusalBoxesByDriveClass) {
    struct Case {
        const char* name;
        const char* model;  // of the drive at position 0
        const char* keys;   // from the configuration screen
        const char* text;
    };
    // The maker's name is matched with its case, so "Zorvale" counts as another supplier. With the
    // only drive at position 0, Down reaches the empty position 1, and Up has to leave position 0
    // as well: if the highlight stayed there, the text would be the one about the NON-ZORVALE HDD.
    const Case cases[] = {
        {"another supplier", kOtherModel, "Enter", " Cannot perform test on NON-ZORVALE HDD! "},
        {"maker name in mixed case", "Zorvale KRL6080AVEG", "Enter",
         " Cannot perform test on NON-ZORVALE HDD! "},
        {"empty position", kOtherModel, "Down Enter", " There is no HDD present! "},
        {"empty position reached upwards", kOtherModel, "Up Enter", " There is no HDD present! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MachineConfig config;
        config.drives = {Drive(0, c.model, "TV120-000042")};
        Boot(config);
        // The last Enter presses OK in the box. The final two pictures are therefore the box and
        // the configuration screen that follows it.
        Keys(std::string(kAgree) + " " + c.keys + " Enter");
        ASSERT_EQ(RunProgram(), kStillWaiting);
        const auto& reads = machine->atKeyReads;
        ASSERT_GE(reads.size(), 2u);
        // The box: "ERROR" over a red window, the text centred in white.
        const Screen& box = reads[reads.size() - 2];
        const int length = static_cast<int>(std::string(c.text).size());
        // Centres the text on column 41. The 41 characters of the first message start in column 41
        // - 20 = 21 and end in 61; the 26 of the other start in 41 - 13 = 28.
        const int textColumn = 41 - length / 2;
        EXPECT_EQ(TextOn(box, textColumn, 12, length), c.text);
        EXPECT_EQ(box.Attr(textColumn, 12), ui::Attr(ui::kWhite, ui::kRed));
        // Searched for in columns 20 to 79, so the exact place of the title in the top row is left
        // open.
        EXPECT_NE(TextOn(box, 20, 10, 60).find(" ERROR "), std::string::npos);
        EXPECT_EQ(TextOn(box, 40, 14, 2), "OK");
        EXPECT_EQ(box.Attr(40, 14), ui::Attr(ui::kYellow, ui::kGreen));
        // OK leads back to a fresh configuration screen.
        ExpectConfigurationScreen(reads.back(), "0 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)",
                                  {"  Drive 0: HDD (Other Supplier)", None(1), None(2), None(3)}, 5,
                                  0);
    }
}

TEST_F(InteractiveTest, UnsupportedModelWindowClosesOnlyOnEnterOrEsc) {
    for (const char* closing : {"Enter", "Esc"}) {
        SCOPED_TRACE(closing);
        sim::MachineConfig config;
        config.drives = {Drive(0, kUnsupportedModel, "ZX40B7654321")};
        Boot(config);
        // Includes keys that mean something elsewhere, such as the arrows of the list and the F10
        // that interrupts a test.
        const std::string ignored = "Space Tab Down Up F10 y n a Backspace";
        Keys(std::string(kAgree) + " Enter " + ignored + " " + closing);
        ASSERT_EQ(RunProgram(), kStillWaiting);
        const auto& reads = machine->atKeyReads;
        // Disclaimer (2), list, the window for each ignored key and the
        // closing one, the list again.
        const size_t opened = 3;
        // Nine ignored keys and the closing one make ten pictures of the window, at indexes 3 to
        // 12. The list comes back at index 13, the fourteenth picture.
        ASSERT_EQ(reads.size(), opened + 10 + 1);
        const Screen& window = reads[opened];
        // The last line lies below the window: "ar" is the start of the counts window's "are
        // connected", still visible in columns 13 and 14, while the picture is blank from column
        // 15 on.
        EXPECT_EQ(CharPicture(window, {13, 11, 68, 19}), R"(
|╔══════════════════════ ERROR ═══════════════════════╗  |
|║                                                    ║  |
|║  Cannot perform test on non-supported ZORVALE HDD  ║  |
|║  PLEASE SEARCH FOR A NEW VERSION OF TALQ PROGRAM   ║  |
|║                                                    ║  |
|║                        OK   ▄                      ║  |
|║                      ▄▄▄▄▄▄▄▄                      ║  |
|╚════════════════════════════════════════════════════╝  |
|ar                                                      |
)");
        EXPECT_EQ(TextOn(window, 15, 13, 50), " Cannot perform test on non-supported ZORVALE HDD ");
        EXPECT_EQ(TextOn(window, 15, 14, 50), " PLEASE SEARCH FOR A NEW VERSION OF TALQ PROGRAM  ");
        EXPECT_EQ(window.Attr(15, 13), ui::Attr(ui::kYellow, ui::kRed));
        EXPECT_EQ(window.Attr(13, 11), ui::Attr(ui::kYellow, ui::kRed));
        // Column 38 is the O of OK. Column 35, checked next, is the button's blank ground to the
        // left of it, which has the same green but a black foreground.
        EXPECT_EQ(window.Attr(38, 16), ui::Attr(ui::kYellow, ui::kGreen));
        EXPECT_EQ(window.Attr(35, 16), ui::Attr(ui::kBlack, ui::kGreen));
        // Every other key leaves the window exactly as it was.
        for (size_t i = opened + 1; i <= opened + 9; ++i) {
            // Picture 3 was taken before the first ignored key was read, so picture 4 shows the
            // effect of that key and picture 12 the effect of the ninth.
            EXPECT_TRUE(reads[i] == window) << "after key " << i - opened << ":\n"
                                            << test::ScreenDiff(window, reads[i]);
        }
        // A model without support still counts as a ZORVALE HDD in the counts line; only its row
        // tells the difference.
        ExpectConfigurationScreen(reads.back(), "1 ZORVALE HDD(s) and 0 HDD(s) (Other Supplier)",
                                  {"  Drive 0: NOT-SUPPORTED ZORVALE HDD", None(1), None(2),
                                   None(3)},
                                  5, 0);
    }
}

TEST_F(InteractiveTest, SupportedDriveIsIdentifiedAgainAndTested) {
    Boot({Drive(0, kOtherModel, "TV120-000042"), Drive(1, kSupportedModel, "ZV80A1234567", 2000000)});
    Keys(std::string(kAgree) + " Down Enter");
    // The result is not looked at, because the checks below concern how the test was started and
    // recorded, not where the program stops afterwards.
    RunProgram();
    // The pass asks both drives; the chosen one is asked once more so that
    // the test knows its capacity and family.
    ASSERT_GE(identifies.size(), 3u);
    // The first two entries are the pass over the positions in rising order, the third is the
    // repeated request to the chosen drive. Later requests are allowed, hence the lower bound
    // above.
    EXPECT_EQ(identifies[0].position, 0);
    EXPECT_EQ(identifies[1].position, 1);
    EXPECT_EQ(identifies[2].position, 1);
    EXPECT_EQ(app->records[1].tested, 1);
    EXPECT_EQ(app->records[0].tested, 0);
    // The drive at position 0 keeps the default of 78165360 sectors, so this number can only come
    // from the drive that was chosen.
    EXPECT_EQ(app->totalSectors, 2000000u);
}

// A supported drive that passes slowly enough for a key to reach its test.
sim::DriveConfig SlowCleanDrive(int position) {
    // With the same rate at both ends the speed does not depend on where the drive is read. At 512
    // bytes a sector, 2000000 sectors are 1024 MB, so one full read at 10 MB/s would take about
    // 102 seconds.
    sim::DriveConfig drive = Drive(position, kSupportedModel, "ZV80A1234567", 2000000);
    drive.outerRateMBps = 10.0;
    drive.innerRateMBps = 10.0;
    return drive;
}

// True when both forms of the log, extended and compact, hold nothing but zero bytes; a single
// other byte in either counts as something written. The drive must be present, as the pointer is
// used directly.
bool LogAreaEmpty(sim::AtaDrive* drive) {
    for (uint8_t byte : drive->Store().Vendor().log.Extended()) {
        if (byte != 0) return false;
    }
    for (uint8_t byte : drive->Store().Vendor().log.Compact()) {
        if (byte != 0) return false;
    }
    return true;
}

TEST_F(InteractiveTest, RowOfATestedDriveShowsItsStatusAndCode) {
    Boot({SlowCleanDrive(0), Drive(2, kOtherModel, "TV120-000042")});
    // Select drive 0; after its QUICK TEST decline the COMPREHENSIVE TEST
    // and close the dialog that follows.
    Keys(std::string(kAgree) + " Enter Esc Enter");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    EXPECT_FALSE(LogAreaEmpty(machine->DriveAt(0))) << "the outcome is saved on the drive";
    // PASS is one character longer than N/A and is followed by one space less, so the code still
    // starts in column 67. The result shows up without a restart of the program, and the highlight
    // is back on position 0.
    ExpectConfigurationScreen(
        Waiting(), "1 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)",
        {"  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   PASS     A000L0", None(1),
         "  Drive 2: HDD (Other Supplier)", None(3)},
        5, 0);
}

TEST_F(InteractiveTest, AbortedQuickTestLeavesTheRowAndTheDriveAsTheyWere) {
    Boot({SlowCleanDrive(0), Drive(2, kOtherModel, "TV120-000042")});
    // F10 three seconds into the test, then Yes to the quit question.
    Keys(std::string(kAgree) + " Enter +3000:F10 Enter");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    // The question came up over the running test.
    bool asked = false;
    // How many pictures precede the question is not fixed here, so all of them are searched for
    // it.
    for (const Screen& screen : machine->atKeyReads) {
        asked = asked || TextOn(screen, 26, 12, 30) == "Are you sure you want to quit?";
    }
    EXPECT_TRUE(asked);
    // Two requests from the pass and one for the chosen drive. A fourth would mean that the drives
    // were identified again on the way back to the list.
    EXPECT_EQ(identifies.size(), 3u);
    EXPECT_TRUE(LogAreaEmpty(machine->DriveAt(0)));
    // The record stays unmarked, which agrees with the N/A fields expected in the row below.
    EXPECT_EQ(app->records[0].tested, 0);
    ExpectConfigurationScreen(
        Waiting(), "1 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)",
        {"  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A", None(1),
         "  Drive 2: HDD (Other Supplier)", None(3)},
        5, 0);
}

TEST_F(InteractiveTest, EscThenNoShowsAFreshConfigurationScreen) {
    Boot({Drive(0, kOtherModel, "TV120-000042"), Drive(2, kUnsupportedModel, "ZX40B7654321")});
    Keys(std::string(kAgree) + " Down Down Esc Right Enter");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    const auto& reads = machine->atKeyReads;
    // Two pictures up to the disclaimer, three of the list (Down, Down, Esc), two of the question
    // (Right, Enter) and one of the new list. The list before Esc is thus index 4 and the question
    // index 5.
    ASSERT_EQ(reads.size(), 2u + 3u + 2u + 1u);
    const std::string rows[4] = {"  Drive 0: HDD (Other Supplier)", None(1),
                                 "  Drive 2: NOT-SUPPORTED ZORVALE HDD", None(3)};
    // Two Downs have moved the highlight to position 2. The last check of this test expects it on
    // 0 again, which shows that the list was started anew and not just uncovered.
    ExpectConfigurationScreen(reads[4], "1 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)", rows, 5,
                              2);

    // The question over the bare desk, with its own key help.
    const Screen& question = reads[5];
    EXPECT_EQ(TextOn(question, 1, 25, 22), " ENTER Yes    ESC No  ");
    // Each letter stands for the attribute of one column: r for the key names, ENTER in 2 to 6 and
    // ESC in 15 to 17, and k for everything else.
    EXPECT_EQ(AttrPicture(question, {1, 25, 22, 25},
                          {{'r', ui::Attr(ui::kRed, ui::kLightGray)},
                           {'k', ui::Attr(ui::kBlack, ui::kLightGray)}}),
              R"(
|krrrrrkkkkkkkkrrrkkkkk|
)");
    EXPECT_EQ(TextOn(question, 26, 12, 30), "Are you sure you want to quit?");
    EXPECT_EQ(question.Attr(26, 12), ui::Attr(ui::kBlue, ui::kLightGray));
    EXPECT_EQ(TextOn(question, 33, 14, 3), "Yes");
    // Yes carries the highlight when the question opens. That is why this script needs Right
    // before Enter to answer No, while Enter alone answers Yes.
    EXPECT_EQ(question.Attr(33, 14), ui::Attr(ui::kYellow, ui::kGreen));
    // 0xB1 is the shade character of the desk. This cell lies inside the frame of the
    // configuration window and is blank while that window is open.
    EXPECT_EQ(question.Char(3, 8), 0xB1) << "the configuration window is gone";
    EXPECT_EQ(question.Char(3, 20), 0xB1) << "the counts window is gone";

    ExpectConfigurationScreen(reads.back(), "1 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)", rows, 5,
                              0);
}

TEST_F(InteractiveTest, EscThenYesEndsWithTheClosingLines) {
    Boot({Drive(0, kOtherModel, "TV120-000042")});
    Keys(std::string(kAgree) + " Esc Enter");
    // A regular end returns 0, unlike kStillWaiting, which would mean that the program asked for
    // yet another key.
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(machine->StandardOutputText(), kClosingLines);
    // The transfer buffers are given back; the records stay to the end.
    EXPECT_EQ(machine->BytesAllocated(), kRecordBlock);
}

TEST_F(InteractiveTest, KeysTypedDuringDiscoveryDoNotReachTheList) {
    Boot({Drive(0, kOtherModel, "TV120-000042"), Drive(1, kUnsupportedModel, "ZX40B7654321"),
          Drive(2, kSupportedModel, "ZV80A1234567")});
    // Two keys typed while each drive answers.
    onIdentify = [&](int) {
        // Both names are known keys, so the results can be dereferenced. If the first pair reached
        // the list, Down would move to position 1 and Enter would open the window for the
        // unsupported model there.
        machine->GetKeyboard().Push(*sim::KeyStrokeFromName("Down"));
        machine->GetKeyboard().Push(*sim::KeyStrokeFromName("Enter"));
    };
    Keys(kAgree);
    ASSERT_EQ(RunProgram(), kStillWaiting);
    ASSERT_EQ(identifies.size(), 3u);
    // The list waits with an empty buffer, its highlight where it started,
    // and no key chose anything on the way.
    EXPECT_TRUE(machine->GetKeyboard().Empty());
    for (const Screen& screen : machine->atKeyReads) {
        EXPECT_EQ(TextOn(screen, 1, 1, 80).find("ERROR"), std::string::npos);
    }
    const Screen& list = Waiting();
    // Row 10 is position 0. A Down that got through would have put the highlight in row 11 or
    // below.
    EXPECT_EQ(list.Attr(5, 10), kHighlight);
    EXPECT_EQ(list.Attr(5, 11), kItem);
}

TEST_F(InteractiveTest, KeysTypedDuringADialogAreDiscardedBeforeTheList) {
    Boot({Drive(0, kOtherModel, "TV120-000042")});
    // Down is typed while the OK button of the refusal shows its press.
    Keys(std::string(kAgree) + " Enter Enter +50:Down");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    const Screen& list = Waiting();
    EXPECT_EQ(TextOn(list, 5, 10, 31), "  Drive 0: HDD (Other Supplier)");
    // Had the late Down been kept, the list would have read it before this last wait and the
    // highlight would stand in row 11.
    EXPECT_EQ(list.Attr(5, 10), kHighlight);
    EXPECT_EQ(list.Attr(5, 11), kItem);
}

TEST_F(InteractiveTest, NoDriveAtAll) {
    Boot(sim::MachineConfig());
    Keys(std::string(kAgree) + " x");
    EXPECT_EQ(RunProgram(), 0);
    const auto& reads = machine->atKeyReads;
    // Two pictures up to the disclaimer and one of the warning, which replaces the configuration
    // screen and is left with any key, here x.
    ASSERT_EQ(reads.size(), 3u);
    const Screen& warning = reads.back();
    struct Line {
        int row;
        uint8_t fg;
        const char* text;
    };
    // The screen row, the text colour and the text of each line. The empty entry for row 18 makes
    // the check demand a blank row there.
    const Line lines[] = {
        {7, ui::kBlack, "No Hard Disk Drive has been identified in your system."},
        {8, ui::kBlack, "The following are the possible causes:"},
        {9, ui::kRed, "- HDD POWER CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
        {10, ui::kBlue, "  (After turning off the power to the system, please"},
        {11, ui::kBlue, "   check the HDD power cable.)"},
        {12, ui::kRed, "- HDD INTERFACE CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
        {13, ui::kBlue, "  (After turning off the power to the system, please"},
        {14, ui::kBlue, "   check the HDD interface cable.)"},
        {15, ui::kRed, "- HDD MASTER-SLAVE SETTING IS INCORRECT"},
        {16, ui::kBlue, "  (After turning off the power to the system, please"},
        {17, ui::kBlue, "   confirm the appropriate jumper setting for the HDD."},
        {18, ui::kBlack, ""},
        {19, ui::kBlack, "Please power down your PC system, check the above items,"},
        {20, ui::kBlack, "and then restart the program."},
        {21, ui::kBlack, "If after checking the possible causes, the problem still"},
        {22, ui::kBlack, "persists, it is possible that the HDD itself is faulty."},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE("row " + std::to_string(line.row));
        // Seven spaces, the text and its padding to 63 fill the 70 columns between the frame's
        // sides, so the text starts in column 13 and an entry may have at most 63 characters.
        const std::string text = line.text;
        // Between the frame's left side (column 5) and its right side (76).
        EXPECT_EQ(TextOn(warning, 6, line.row, 70), "       " + text + std::string(63 - text.size(), ' '));
        for (size_t i = 0; i < text.size(); ++i) {
            EXPECT_EQ(warning.Attr(13 + static_cast<int>(i), line.row), ui::Attr(line.fg, ui::kLightGray))
                << "column " << 13 + i;
        }
    }
    EXPECT_EQ(CharPicture(warning, {5, 6, 76, 6}),
              "\n|┌─────────────────────────── W A R N I N G ────────────────────────────┐|\n");
    // The line character takes several bytes in UTF-8, so the string is built by appending; the
    // fill constructor repeats a single char only.
    EXPECT_EQ(CharPicture(warning, {5, 23, 76, 23}), "\n|└" + [] {
        std::string line;
        for (int i = 0; i < 70; ++i) line += "─";
        return line;
    }() + "┘|\n");
    EXPECT_EQ(warning.Attr(5, 6), ui::Attr(ui::kDarkGray, ui::kLightGray));
    // Column 35 lies within the title, which has the same colour as the corner in column 5.
    EXPECT_EQ(warning.Attr(35, 6), ui::Attr(ui::kDarkGray, ui::kLightGray));
    // The text has 23 characters and the padding 57, which covers all 80 columns: no part of an
    // earlier key help may remain.
    EXPECT_EQ(TextOn(warning, 1, 25, 80), " Press any key to exit." + std::string(57, ' '));
    EXPECT_EQ(warning.Attr(2, 25), ui::Attr(ui::kRed, ui::kLightGray));
    EXPECT_EQ(warning.Attr(30, 25), ui::Attr(ui::kBlack, ui::kLightGray));

    EXPECT_EQ(machine->StandardOutputText(), kClosingLines);
    // As after the quit question, only the four records are still allocated.
    EXPECT_EQ(machine->BytesAllocated(), kRecordBlock);
    EXPECT_EQ(app->timeoutSeconds, 60);
}

TEST_F(InteractiveTest, OutOfMemoryStopsWithStatusOne) {
    struct Case {
        const char* name;
        uint64_t memory;
    };
    // Each limit is one byte short of the sum up to the named allocation. The order of read
    // buffer, write buffer and records matters: the earlier ones fit, and the named one is the
    // first to fail.
    const Case cases[] = {
        {"no room for the read buffer", CAta::kReadBufferBytes - 1},
        {"no room for the write buffer", CAta::kReadBufferBytes + CAta::kWriteBufferBytes - 1},
        {"no room for the records", CAta::kReadBufferBytes + CAta::kWriteBufferBytes + kRecordBlock - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MachineConfig config;
        config.memoryBytes = c.memory;
        // With a supported drive present, the program cannot stop because it found no drive.
        config.drives = {Drive(0, kSupportedModel, "ZV80A1234567")};
        Boot(config);
        Keys(kAgree);
        EXPECT_EQ(RunProgram(), 1);
        EXPECT_EQ(machine->StandardOutputText(), kOutOfMemory);
        // The memory is requested before the drives are identified, so a failure must leave this
        // list empty.
        EXPECT_TRUE(identifies.empty()) << "no drive is touched";
        EXPECT_TRUE(machine->CursorVisible());
        // The message stands on a cleared screen in light grey on black.
        EXPECT_EQ(TextOn(Screen::Current(), 1, 1, 37), "Insufficient Memory for TALQ program.");
        EXPECT_EQ(Screen::Current().Attr(1, 1), 0x07);
        // Row 6 is below the message and holds the desk shade while the configuration screen is
        // up. A space in 0x07 shows that the clearing reached beyond the first line.
        EXPECT_EQ(Screen::Current().Char(1, 6), ' ');
        EXPECT_EQ(Screen::Current().Attr(1, 6), 0x07);
    }
}

TEST_F(InteractiveTest, DisclaimerDeclinedTouchesNothing) {
    Boot({Drive(0, kSupportedModel, "ZV80A1234567")});
    Keys("Esc");
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(identifies.empty());
    // Zero, not kRecordBlock as at the other regular ends: neither the buffers nor the records are
    // allocated until the disclaimer is accepted.
    EXPECT_EQ(machine->BytesAllocated(), 0u);
    EXPECT_EQ(machine->StandardOutputText(), kClosingLines);
}

}  // namespace
}  // namespace flow_test
