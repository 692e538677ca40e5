// The outcome sequences of the interactive run, from the QUICK TEST of the
// drive at position 0 back to the configuration screen: which dialogs come,
// what they show, what the drive holds while each one waits, the record left
// on the drive and the drive's row.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "outcome_fixture.h"

namespace outcome_test {
namespace {

// The drive's record and the code line while one dialog waits.
struct AtDialog {
    int dialog;
    StoredRecord stored;
    std::string code;  // the code shown after "Error Code  : ", "" for none
};

struct Scenario {
    const char* name;
    std::function<void(sim::DriveConfig&)> setUp;
    int refuseRecordWritesFrom;  // records stored before the drive refuses one; -1: none refused
    const char* keys;            // from the first dialog on
    std::vector<int> dialogs;
    std::vector<AtDialog> along;
    StoredRecord stored;  // at the end
    const char* row;      // the row's status word and code
};

const StoredRecord kNothing = {};

void BadSectors(sim::DriveConfig& drive, std::vector<uint32_t> sectors) {
    drive.badSectors = std::move(sectors);
}

class InteractiveOutcome : public OutcomeTest {
protected:
    void Check(const Scenario& s) {
        SCOPED_TRACE(s.name);
        sim::DriveConfig drive = SupportedDrive();
        if (s.setUp) s.setUp(drive);
        Boot({RefusingRecordAfter(drive, s.refuseRecordWritesFrom)});
        Keys(std::string(kAgree) + " Enter " + s.keys);
        ASSERT_EQ(RunProgram(), kStillWaiting);

        EXPECT_EQ(Dialogs(), s.dialogs);
        for (const AtDialog& a : s.along) {
            SCOPED_TRACE("dialog " + std::to_string(a.dialog));
            const auto& wait = At(a.dialog);
            EXPECT_EQ(wait.stored, a.stored);
            const int row = Picture(a.dialog).infoRow;
            if (!a.code.empty()) {
                EXPECT_EQ(TextOn(wait.screen, 15, row, 20), "Error Code  : " + a.code);
            }
        }
        EXPECT_EQ(StoredAt(0), s.stored);
        // Back on the configuration screen with the drive's new row.
        const std::string row = std::string(kRowStart) + s.row;
        EXPECT_EQ(Row(0), row);
        EXPECT_EQ(TextOn(waits().back().screen, 5, 10, static_cast<int>(row.size())), row);
        EXPECT_EQ(DialogOn(waits().back().screen), 0);
    }
};

TEST_F(InteractiveOutcome, QuickTestSequences) {
    const Scenario scenarios[] = {
        {"clean, COMPREHENSIVE TEST declined", nullptr, -1, "Esc x", {7, 8},
         {{7, Stored(0xA000, 0), ""}}, Stored(0xA000, 0), "PASS     A000L8"},
        {"one bad block, restoration declined",
         [](sim::DriveConfig& d) { BadSectors(d, {kOuterSector}); }, -1, "Esc x", {2, 3},
         {{2, Stored(0xD202, 2), "D202L8"}}, Stored(0xD202, 2), "DONE     D202L8"},
        {"one bad block restored, COMPREHENSIVE TEST declined",
         [](sim::DriveConfig& d) { BadSectors(d, {kOuterSector}); }, -1, "Enter Esc x",
         {2, 5, 6},
         // Dialog 6 comes before D010h is saved.
         {{5, Stored(0xD202, 2), ""}, {6, Stored(0xD202, 2), ""}}, Stored(0xD010, 2),
         "DONE     D010L8"},
        {"two bad blocks", [](sim::DriveConfig& d) {
             BadSectors(d, {kOuterSector, kOtherOuterSector});
         }, -1,
         "x", {9}, {{9, Stored(0xA101, 1), "A101L8"}}, Stored(0xA101, 1), "FAIL     A101L8"},
        {"post-SMART attribute at its threshold",
         [](sim::DriveConfig& d) { d.smart.attributes[1] = {5, 0x33, 100, 36}; }, -1, "x",
         {9}, {{9, Stored(0xA131, 1), "A131L8"}}, Stored(0xA131, 1), "FAIL     A131L8"},
        {"hardware error in the outer scan",
         [](sim::DriveConfig& d) {
             d.faults = {"hardware-error"};
             d.faultLbas["hardware-error"] = kOuterSector;
         }, -1,
         "x", {9}, {{9, Stored(0xA105, 1), "A105L8"}}, Stored(0xA105, 1), "FAIL     A105L8"},
        {"record refused after a clean test",
         [](sim::DriveConfig& d) { d.faults = {"log-write-refused"}; }, -1, "x", {1},
         {{1, kNothing, "A198L8"}}, kNothing, "FAIL     A198L8"},
    };
    for (const Scenario& s : scenarios) Check(s);
}

TEST_F(InteractiveOutcome, ComprehensiveTestSequences) {
    const Scenario scenarios[] = {
        {"clean, then a clean COMPREHENSIVE TEST", nullptr, -1, "Enter x", {7, 13},
         {{13, Stored(0xB000, 0), ""}}, Stored(0xB000, 0), "PASS     B000L8"},
        {"restored, then a clean COMPREHENSIVE TEST",
         [](sim::DriveConfig& d) { BadSectors(d, {kOuterSector}); }, -1, "Enter Enter x",
         {2, 5, 12}, {{12, Stored(0xB000, 0), ""}}, Stored(0xB000, 0), "PASS     B000L8"},
        {"restored, then another bad block: no second offer",
         [](sim::DriveConfig& d) {
             BadSectors(d, {kOuterSector, kMiddleSectors[0]});
         }, -1,
         "Enter Enter x", {2, 5, 14}, {{14, Stored(0xB101, 1), "B101L8"}}, Stored(0xB101, 1),
         "FAIL     B101L8"},
        // The restored block still counts: the failure is stored with
        // result 2 and the row says DONE.
        {"restored, then the COMPREHENSIVE TEST fails",
         [](sim::DriveConfig& d) {
             BadSectors(d, {kOuterSector});
             d.faults = {"hardware-error"};
             d.faultLbas["hardware-error"] = kMiddleSectors[0];
         }, -1,
         "Enter Enter x", {2, 5, 14}, {{14, Stored(0xB105, 2), "B105L8"}}, Stored(0xB105, 2),
         "DONE     B105L8"},
        {"three bad blocks restored",
         [](sim::DriveConfig& d) {
             BadSectors(d, {kMiddleSectors[0], kMiddleSectors[1], kMiddleSectors[2]});
         }, -1,
         "Enter Enter x", {7, 10, 11},
         {{10, Stored(0xE202, 2), "E202L8"}, {11, Stored(0xE202, 2), ""}}, Stored(0xE010, 2),
         "DONE     E010L8"},
        {"one bad block, restoration declined",
         [](sim::DriveConfig& d) { BadSectors(d, {kMiddleSectors[0]}); }, -1,
         "Enter Esc x", {7, 10, 3}, {{10, Stored(0xE202, 2), "E202L8"}}, Stored(0xE202, 2),
         "DONE     E202L8"},
        {"five bad blocks: no offer",
         [](sim::DriveConfig& d) {
             BadSectors(d, {kMiddleSectors[0], kMiddleSectors[1], kMiddleSectors[2],
                            kMiddleSectors[3], kMiddleSectors[4]});
         }, -1,
         "Enter x", {7, 14}, {{14, Stored(0xB101, 1), "B101L8"}}, Stored(0xB101, 1),
         "FAIL     B101L8"},
        {"record refused after the COMPREHENSIVE TEST",
         nullptr, 1, "Enter x",
         {7, 1}, {{1, Stored(0xA000, 0), "B198L8"}}, Stored(0xA000, 0), "FAIL     B198L8"},
        {"restored, record of D010h refused",
         [](sim::DriveConfig& d) { BadSectors(d, {kOuterSector}); }, 1,
         "Enter Esc x x", {2, 5, 6, 1}, {{1, Stored(0xD202, 2), "D198L8"}}, Stored(0xD202, 2),
         "DONE     D198L8"},
        {"restored after the COMPREHENSIVE TEST, record of E010h refused",
         [](sim::DriveConfig& d) { BadSectors(d, {kMiddleSectors[0]}); }, 2,
         "Enter Enter x x", {7, 10, 11, 1}, {{1, Stored(0xE202, 2), "E198L8"}}, Stored(0xE202, 2),
         "DONE     E198L8"},
    };
    for (const Scenario& s : scenarios) Check(s);
}

TEST_F(InteractiveOutcome, ModelLineOfTheLastDialog) {
    Boot({SupportedDrive()});
    Keys(std::string(kAgree) + " Enter Enter x");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    // The first 20 characters of the model, maker's name included.
    EXPECT_EQ(TextOn(At(13).screen, 15, 14, 41), "You can now use your ZORVALE KRL6080AVEG ");
}

TEST_F(InteractiveOutcome, EstimatedMinutesInTheOffer) {
    Boot({SupportedDrive()});
    // The run stops while the offer waits, with the estimate still set.
    Keys(std::string(kAgree) + " Enter");
    ASSERT_EQ(RunProgram(), kStillWaiting);
    ASSERT_EQ(Dialogs(), std::vector<int>{7});
    ASSERT_GT(app->compMinutes, 0);
    const std::string shown = TextOn(At(7).screen, 15, 14, 11);
    const std::string number = std::to_string(app->compMinutes);
    EXPECT_EQ(shown, number + std::string(3 - number.size(), ' ') + "minutes.");
}

// F10 during a test, answered with Yes: nothing is shown or saved for it,
// except the restoration that came before it.
TEST_F(InteractiveOutcome, AbortedTests) {
    const struct {
        const char* name;
        std::vector<uint32_t> badSectors;
        int refuseRecordWritesFrom;  // records stored before one is refused; -1: none
        const char* screenText;
        const char* keys;
        std::vector<int> dialogs;
        StoredRecord stored;
        std::string row;
    } cases[] = {
        {"QUICK TEST", {}, -1, "Media Scan for Outer Area", "Enter", {}, kNothing,
         "ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A"},
        // The QUICK TEST's outcome stays, saved, and the row shows it.
        {"COMPREHENSIVE TEST", {}, -1, "Media Scan for All Area", "Enter Enter", {7},
         Stored(0xA000, 0), "ZORVALE KRL6080AVEG        ZV80A1234567   PASS     A000L8"},
        // The block was rewritten: the drive's record must not keep saying
        // D202h, so D010h is saved as when the test is declined.
        {"COMPREHENSIVE TEST after a restoration", {kOuterSector}, -1, "Media Scan for All Area",
         "Enter Enter Enter", {2, 5}, Stored(0xD010, 2),
         "ZORVALE KRL6080AVEG        ZV80A1234567   DONE     D010L8"},
        {"COMPREHENSIVE TEST after a restoration, record refused", {kOuterSector}, 1,
         "Media Scan for All Area", "Enter Enter Enter", {2, 5}, Stored(0xD202, 2),
         "ZORVALE KRL6080AVEG        ZV80A1234567   DONE     D198L8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DriveConfig drive = SupportedDrive();
        BadSectors(drive, c.badSectors);
        test::BenchMachine& m = Boot({RefusingRecordAfter(drive, c.refuseRecordWritesFrom)});
        m.typeWhenShown = {c.screenText, "F10"};
        Keys(std::string(kAgree) + " Enter " + c.keys);
        ASSERT_EQ(RunProgram(), kStillWaiting);
        EXPECT_TRUE(m.typeWhenShown.typed);
        EXPECT_EQ(Dialogs(), c.dialogs);
        EXPECT_EQ(StoredAt(0), c.stored);
        EXPECT_EQ(Row(0), "  Drive 0: " + c.row);
    }
}

// The sequences that reach a restoration which fails, started in place of
// the interactive flow on a drive record with one logged block whose sector
// cannot be written.
class RestorationFailure : public OutcomeTest {
protected:
    // `stored`: records the drive stores before it refuses one (-1: none refused).
    void Prepare(int stored = -1) {
        sim::DriveConfig drive = SupportedDrive();
        drive.faults = {"hardware-error"};
        drive.faultLbas["hardware-error"] = kMiddleSectors[0];
        Boot({RefusingRecordAfter(drive, stored)});
        ASSERT_TRUE(AllocateAppMemory());
        app->DiscoverDrives();
        ASSERT_TRUE(app->IdentifyAndParse(0));
        DriveRecord& record = app->records[0];
        record.tested = 1;
        record.badBlockCount = 1;
        record.logCount = 1;
        const uint32_t lba = kMiddleSectors[0];
        record.regLog[0][kRegLogLbaLow] = lba & 0xFF;
        record.regLog[0][kRegLogLbaMid] = (lba >> 8) & 0xFF;
        record.regLog[0][kRegLogLbaHigh] = (lba >> 16) & 0xFF;
        record.regLog[0][kRegLogDevice] = 0xE0 | ((lba >> 24) & 0x0F);
    }
};

TEST_F(RestorationFailure, AfterTheQuickTestTheFailureIsShownThenSaved) {
    Prepare();
    Keys("Enter x");
    app->QuickOutcome(0, true);
    EXPECT_EQ(Dialogs(), (std::vector<int>{2, 4}));
    EXPECT_EQ(At(4).stored, Stored(0xD202, 2));
    EXPECT_EQ(StoredAt(0), Stored(0xD111, 2));
    EXPECT_EQ(app->records[0].regLog[0][kRegLogRestored], 0);
}

TEST_F(RestorationFailure, AfterTheComprehensiveTestTheFailureIsShownThenSaved) {
    Prepare();
    Keys("Enter x");
    app->ComprehensiveOutcome(0, true, false);
    EXPECT_EQ(Dialogs(), (std::vector<int>{10, 4}));
    EXPECT_EQ(At(4).stored, Stored(0xE202, 2));
    EXPECT_EQ(StoredAt(0), Stored(0xE111, 2));
}

TEST_F(RestorationFailure, RecordOfTheFailureRefusedToo) {
    Prepare(1);
    Keys("Enter x x");
    app->QuickOutcome(0, true);
    EXPECT_EQ(Dialogs(), (std::vector<int>{2, 4, 1}));
    EXPECT_EQ(TextOn(At(1).screen, 15, 12, 20), "Error Code  : D198L8");
    EXPECT_EQ(StoredAt(0), Stored(0xD202, 2));
}

// A failed test whose cause the classification did not name sets no code:
// the earlier code is neither saved nor shown as this test's.
TEST_F(RestorationFailure, FailureWithoutAClassSetsNoCode) {
    for (bool comprehensive : {false, true}) {
        SCOPED_TRACE(comprehensive ? "COMPREHENSIVE TEST" : "QUICK TEST");
        Prepare();
        DriveRecord& record = app->records[0];
        record.errorCode = 0xA000;  // an earlier test's outcome
        record.result = 0;
        app->errorClass = 0;
        Keys("x");
        if (comprehensive) {
            app->ComprehensiveOutcome(0, false, false);
        } else {
            app->QuickOutcome(0, false);
        }
        const int dialog = comprehensive ? 14 : 9;
        EXPECT_EQ(Dialogs(), (std::vector<int>{dialog}));
        EXPECT_EQ(TextOn(At(dialog).screen, 15, 12, 20), "Error Code  :       ");
        EXPECT_EQ(StoredAt(0), kNothing);
        EXPECT_EQ(uint16_t{record.errorCode}, 0xA000);
        // The row says FAIL with no code, and the loop does not rebuild it
        // from the earlier code; the drive still counts as tested.
        EXPECT_EQ(Row(0), std::string(kRowStart) + "FAIL");
        app->RefreshTestedRow(0);
        EXPECT_EQ(Row(0), std::string(kRowStart) + "FAIL");
        EXPECT_EQ(record.tested, 1);
    }
}

// A drive whose test failed without a code was tested all the same: the
// record a later test saves on another drive says so in its drive map.
TEST_F(OutcomeTest, CodelessFailureStillCountsAsTestedInTheNextDriveMap) {
    sim::DriveConfig first = SupportedDrive(0);
    first.smart.thresholdExceeded = true;
    Boot({first, SupportedDrive(1)});
    ASSERT_TRUE(AllocateAppMemory());
    app->DiscoverDrives();
    // Drive 0 fails at once; its cause is then taken as not classified.
    Keys("x Esc x");
    ASSERT_FALSE(app->RunQuickTestBranch(0));
    app->errorClass = 0;
    app->QuickOutcome(0, false);
    ASSERT_EQ(StoredAt(0), kNothing);

    app->QuickOutcome(1, app->RunQuickTestBranch(1));

    EXPECT_EQ(Dialogs(), (std::vector<int>{9, 7, 8}));
    EXPECT_EQ(StoredAt(1), Stored(0xA000, 0));
    EXPECT_EQ(uint16_t{app->records[1].driveMap}, 0xAA00);
    EXPECT_EQ(DriveMapOn(machine->DriveAt(1)), 0xAA00);
}

}  // namespace
}  // namespace outcome_test
