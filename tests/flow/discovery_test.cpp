// The identification pass: its window and bar, the classes and counters,
// the texts copied into the records, the rows, the time limit and the keys
// it discards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flow_fixture.h"
#include "support/screen_picture.h"
#include "ui/colors.h"

namespace flow_test {
namespace {

using test::AttrPicture;
using test::CharPicture;

// Foreground and background are the same colour, so the character in a painted cell cannot be
// seen; painted cells are therefore known by their attribute alone.
constexpr uint8_t kBarPainted = ui::Attr(ui::kGreen, ui::kGreen);
constexpr uint8_t kBarEmpty = ui::Attr(ui::kGreen, ui::kLightGray);

const char kSupportedModel[] = "ZORVALE KRL6080AVEG";  // family 3160
const char kOtherModel[] = "TORVIK TD120A";

using DiscoveryTest = FlowTest;

// Cells of the bar (columns 20 to 59 of row 14) painted green on green.
int PaintedBarCells(const test::Screen& screen) {
    // Every cell that is not painted must still be the untouched shade, character B1h in green on
    // light gray. A cell that is neither is reported with its column, and the count goes on to the
    // end of the bar.
    int painted = 0;
    for (int column = 20; column <= 59; ++column) {
        if (screen.Attr(column, 14) == kBarPainted) {
            ++painted;
        } else {
            EXPECT_EQ(screen.Attr(column, 14), kBarEmpty) << "column " << column;
            EXPECT_EQ(screen.Char(column, 14), 0xB1) << "column " << column;
        }
    }
    return painted;
}

// Each entry of identifies carries the screen as it stood when that drive was asked. The first one
// shows the window complete and the bar still empty, which the screen left after the pass could
// not show.
TEST_F(DiscoveryTest, WindowAsTheFirstDriveIsAsked) {
    Boot({Drive(0, kOtherModel, "TV120-000042")});
    Discover();
    // front() on an empty vector is undefined, so the test has to stop here if no drive was asked.
    ASSERT_FALSE(identifies.empty());
    const test::Screen& screen = identifies.front().screen;
    EXPECT_EQ(CharPicture(screen, {10, 11, 69, 16}), R"(
|┌──────────────────────────────────────────────────────────┐|
|│                                                          │|
|│      Identifying HDDs connected to your system.....      │|
|│      0% ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ 100%    │|
|│                                                          │|
|└──────────────────────────────────────────────────────────┘|
)");
    // The fourth line of the picture is row 14: ten cells of the window, the 40 cells of the bar
    // in columns 20 to 59, then ten more of the window. These are the same 40 cells that
    // PaintedBarCells counts.
    EXPECT_EQ(AttrPicture(screen, {10, 11, 69, 16}, {{'k', 0x70}, {'g', kBarEmpty}}), R"(
|kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk|
|kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk|
|kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk|
|kkkkkkkkkkggggggggggggggggggggggggggggggggggggggggkkkkkkkkkk|
|kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk|
|kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk|
)");
    // The desk around it and the status bar.
    EXPECT_EQ(screen.Char(1, 6), 0xB1);
    EXPECT_EQ(screen.Attr(1, 6), ui::Attr(ui::kLightBlue, ui::kLightGray));
    EXPECT_EQ(screen.Char(80, 24), 0xB1);
    EXPECT_EQ(TextOn(screen, 1, 25, 28), " Please wait for a moment.  ");
    // Column 2 is the P of "Please", which is red; column 27 is the blank after the full stop,
    // already in the bar's black.
    EXPECT_EQ(screen.Attr(2, 25), ui::Attr(ui::kRed, ui::kLightGray));
    EXPECT_EQ(screen.Attr(27, 25), ui::Attr(ui::kBlack, ui::kLightGray));
}

// Drives stand at positions 0 to 2, the middle one aborts its IDENTIFY and position 3 is empty.
// The failure must neither stop the pass before drive 2 nor be counted, and position 1 must end up
// with the same kind of row as the empty position 3.
TEST_F(DiscoveryTest, FailedPositionKeepsNoneAndTheBarStillAdvances) {
    sim::DriveConfig failing = Drive(1, kSupportedModel, "ZV80A7654321");
    failing.faults = {"identify-aborted"};
    Boot({Drive(0, kOtherModel, "TV120-000042"), failing, Drive(2, kSupportedModel, "ZV80A1234567")});
    std::vector<uint16_t> limits;
    // The limit has to be read while a drive is being asked: it is 2 seconds during the pass and
    // back at 60 by the time Discover returns.
    onIdentify = [&](int) { limits.push_back(app->timeoutSeconds); };

    const CTalq::DriveCounts counts = Discover();

    // Every position that answers the bus is asked; before each, ten cells
    // per earlier position are painted, the failed one included.
    ASSERT_EQ(identifies.size(), 3u);
    // The size was asserted first because the loop indexes the entries. The pictures for positions
    // 0, 1 and 2 must show 0, 10 and 20 painted cells.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("identify " + std::to_string(i));
        EXPECT_EQ(identifies[i].position, i);
        EXPECT_EQ(PaintedBarCells(identifies[i].screen), 10 * i);
    }
    // Position 3 is never asked, yet it moves the bar by its ten cells as well: 4 positions times
    // 10 fill all 40.
    EXPECT_EQ(PaintedBarCells(test::Screen::Current()), 40);
    // The parentheses make three elements of value 2, one for each drive asked; braces would make
    // the two elements 3 and 2.
    EXPECT_EQ(std::vector<uint16_t>(3, 2), limits);
    EXPECT_EQ(app->timeoutSeconds, 60);

    EXPECT_EQ(counts.ownBrand, 1);
    EXPECT_EQ(counts.other, 1);
    const DriveRecord& record = app->records[1];
    EXPECT_EQ(record.driveClass, kClassNoDrive);
    EXPECT_STREQ(record.model, "");
    EXPECT_STREQ(record.serial, "");
    EXPECT_STREQ(record.firmware, "");
    // The 15 characters up to "None" and 56 blanks make 71, the length of the list's heading.
    EXPECT_EQ(std::string(app->driveRows[1]), "  Drive 1: None" + std::string(56, ' '));
    EXPECT_EQ(std::string(app->driveRows[3]), "  Drive 3: None" + std::string(56, ' '));
    EXPECT_EQ(std::string(app->driveRows[0]), "  Drive 0: HDD (Other Supplier)");
}

// The maker's name is compared with regard to case, so a drive spelling it differently counts as
// another supplier's. A drive of the maker that cannot be tested still counts in ownBrand; only
// its class and row tell it from a supported one. For the KWN model the variant byte decides: 25h
// is accepted, 41h is not.
TEST_F(DiscoveryTest, ClassesCountersAndRowsByModel) {
    struct Case {
        const char* name;
        const char* model;
        uint8_t variantByte;
        uint8_t driveClass;
        int ownBrand, other;
        const char* row;
    };
    const Case cases[] = {
        {"another supplier", kOtherModel, 0, kClassOtherSupplier, 0, 1,
         "  Drive 0: HDD (Other Supplier)"},
        {"maker name in mixed case", "Zorvale KRL6080AVEG", 0, kClassOtherSupplier, 0, 1,
         "  Drive 0: HDD (Other Supplier)"},
        {"maker name in lower case", "zorvale KRL6080AVEG", 0, kClassOtherSupplier, 0, 1,
         "  Drive 0: HDD (Other Supplier)"},
        {"model not in the table", "ZORVALE KXA2040EG", 0, kClassUnsupported, 1, 0,
         "  Drive 0: NOT-SUPPORTED ZORVALE HDD"},
        {"variant byte rejected", "ZORVALE KWN4160AVEG", 0x41, kClassUnsupported, 1, 0,
         "  Drive 0: NOT-SUPPORTED ZORVALE HDD"},
        {"supported, narrow layout", kSupportedModel, 0, kClassSupported, 1, 0,
         "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A"},
        {"supported, wide layout", "ZORVALE KWB4120AVEG", 0, kClassSupported, 1, 0,
         "  Drive 0: ZORVALE KWB4120AVEG          ZV80A1234567     N/A      N/A"},
        {"variant byte accepted", "ZORVALE KWN4160AVEG", 0x25, kClassSupported, 1, 0,
         "  Drive 0: ZORVALE KWN4160AVEG        ZV80A1234567   N/A      N/A"},
    };
    // Each case boots its own machine with a single drive, so the counters can only be 0 or 1 and
    // row 0 belongs to the drive under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DriveConfig drive = Drive(0, c.model, "ZV80A1234567");
        drive.variantByte = c.variantByte;
        drive.firmware = "KR6.20A";
        sim::MachineConfig config;
        config.drives = {drive};
        Boot(config);
        const CTalq::DriveCounts counts = Discover();
        EXPECT_EQ(counts.ownBrand, c.ownBrand);
        EXPECT_EQ(counts.other, c.other);
        const DriveRecord& record = app->records[0];
        EXPECT_EQ(record.driveClass, c.driveClass);
        // The record keeps the blanks that fill each field: a 19-character model gets 21 of them
        // to reach 40, the 12-character serial number 8 to reach 20, and the firmware text 1 to
        // reach 8.
        EXPECT_EQ(std::string(record.model), c.model + std::string(40 - strlen(c.model), ' '));
        EXPECT_EQ(std::string(record.serial), "ZV80A1234567        ");
        EXPECT_EQ(std::string(record.firmware), "KR6.20A ");
        EXPECT_EQ(std::string(app->driveRows[0]), c.row);
    }
}

// All four records are filled with leftovers before the pass, those of the empty positions
// included. None may survive, or a drive could show the result or log of one listed earlier.
TEST_F(DiscoveryTest, RecordIsPreparedAgainForEachPass) {
    Boot({Drive(0, kSupportedModel, "ZV80A1234567")});
    ASSERT_TRUE(AllocateAppMemory());
    for (DriveRecord* r = app->records; r != app->records + 4; ++r) {
        r->tested = 1;
        r->logCount = 7;
        // The last byte of the field is left alone, as the place of the terminator; the rest holds
        // text that the pass must replace or clear.
        memset(r->model, 'x', sizeof r->model - 1);
    }
    app->DiscoverDrives();
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(app->records[p].tested, 0);
        EXPECT_EQ(app->records[p].logCount, 0);
    }
    EXPECT_EQ(std::string(app->records[0].model).substr(0, 19), kSupportedModel);
    // Position 3 has no drive to overwrite the old model, so an empty text here proves that the
    // pass clears the record itself.
    EXPECT_STREQ(app->records[3].model, "");
}

// Six keys wait and four positions are visited, so 6 - 4 = 2 must remain. Emptying the whole
// buffer at a position would leave none.
TEST_F(DiscoveryTest, OneWaitingKeyIsDiscardedPerPosition) {
    Boot(sim::MachineConfig());
    TypeAhead("a b c d e f");
    Discover();
    EXPECT_EQ(machine->GetKeyboard().Size(), 2u);
}

// The time is taken from the machine's own clock, not the host's. At the usual limit of 60 seconds
// a single wait that runs out would already break the bound of 20.
TEST_F(DiscoveryTest, TimeLimitIsRestoredWhenEveryPositionFails) {
    sim::DriveConfig stuck = Drive(2, kSupportedModel, "ZV80A1234567");
    stuck.faults = {"busy-forever"};
    Boot({stuck});
    const uint64_t start = machine->GetClock().Now();
    const CTalq::DriveCounts counts = Discover();
    const uint64_t seconds = (machine->GetClock().Now() - start) / sim::kNsPerSecond;
    EXPECT_EQ(counts.ownBrand + counts.other, 0);
    EXPECT_EQ(app->timeoutSeconds, 60);
    // The stuck channel costs the short limit for each of its waits, not a minute.
    EXPECT_LT(seconds, 20u);
}

TEST_F(DiscoveryTest, ConfirmedQuitDuringIdentifyStillListsTheDriveThatAnswered) {
    // The quit question comes up while drive 1 answers; its answer must not
    // be mistaken for the previous drive's.
    Boot({Drive(0, kOtherModel, "TV120-000042"), Drive(1, kSupportedModel, "ZV80A1234567")});
    // F10 is pushed only once drive 1 is being asked, because a key already waiting could be the
    // one discarded at a position.
    onIdentify = [&](int position) {
        if (position == 1) machine->GetKeyboard().Push(*sim::KeyStrokeFromName("F10"));
    };
    Keys("Enter");  // Yes, quit
    const CTalq::DriveCounts counts = Discover();
    // The request to quit is recorded, but drive 1 had answered by then, so it is still classed,
    // counted and given its full row.
    EXPECT_EQ(app->abortRequested, 1);
    EXPECT_EQ(counts.ownBrand, 1);
    EXPECT_EQ(counts.other, 1);
    EXPECT_EQ(app->records[1].driveClass, kClassSupported);
    EXPECT_EQ(std::string(app->driveRows[1]),
              "  Drive 1: ZORVALE KRL6080AVEG        ZV80A1234567   N/A      N/A");
}

}  // namespace
}  // namespace flow_test
