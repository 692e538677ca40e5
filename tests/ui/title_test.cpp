// The title screen and the two disclaimer pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/talq.h"
#include "platform/console.h"
#include "support/screen_fixture.h"

namespace con = platform::console;
using test::AttrPicture;
using test::CharPicture;
using test::Screen;

namespace {

constexpr char kProduct[] = "Zorvale ATA Hard Disk Drive Diagnostic Tool";

// The tests call the application's own ShowTitle and ShowDisclaimer. ShowDisclaimer waits for
// keys, so they are queued first; each recorded key read then holds the page as the user saw it,
// index 0 being page 1 and index 1 the first view of page 2. It returns 1 for agreement and 0 for
// leaving.
class Title : public test::ScreenFixture {
protected:
    // A name written in red on cyan exactly over its cells and no further.
    void ExpectRedName(const Screen& screen, int column, int row, const char* name) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(column) + "," +
                     std::to_string(row));
        // The name needs a cell on each side within the row, because both neighbours are read
        // below.
        const int length = static_cast<int>(std::strlen(name));
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += static_cast<char>(screen.Char(column + i, row));
            EXPECT_EQ(screen.Attr(column + i, row), 0x34) << i;
        }
        EXPECT_EQ(text, name);
        // The neighbours may hold any colour but red on cyan. This catches a colour run that is
        // one cell too long even where the extra cell is blank and the text looks right.
        EXPECT_NE(screen.Attr(column - 1, row), 0x34);
        EXPECT_NE(screen.Attr(column + length, row), 0x34);
    }

    // Every row of a page: text from column 7 that begins with a blank and
    // leaves the window's last two inside columns free.
    void ExpectPageLayout(const Screen& screen, int lastRow) {
        // The window spans columns 5 to 75, so 6 to 74 are inside and 0xBA in column 75 is the
        // double frame's right side. A line that is too long would show in columns 73 and 74 or
        // break the frame.
        for (int row = 7; row <= lastRow; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(screen.Char(6, row), ' ');
            EXPECT_EQ(screen.Char(7, row), ' ');
            EXPECT_EQ(screen.Char(73, row), ' ');
            EXPECT_EQ(screen.Char(74, row), ' ');
            EXPECT_EQ(screen.Char(75, row), 0xBA);
        }
    }
};

TEST_F(Title, TitleScreen) {
    app->ShowTitle();
    // The window covers columns 9 to 71 on rows 1 to 4. Its shadow takes columns 72 and 73 from
    // row 2 and row 5 from column 11, replacing the shading with blanks.
    EXPECT_EQ(CharPicture({7, 1, 75, 6}), R"(
|▒▒┌─────────────────────────────────────────────────────────────┐▒▒▒▒|
|▒▒│  Zorvale ATA Hard Disk Drive Diagnostic Tool Version 6.20   │  ▒▒|
|▒▒│ Copyright (C) ZORVALE CORPORATION.  All rights reserved.    │  ▒▒|
|▒▒└─────────────────────────────────────────────────────────────┘  ▒▒|
|▒▒▒▒                                                               ▒▒|
|▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒|
)");
    EXPECT_EQ(AttrPicture({7, 1, 75, 6}, {{'s', 0x79}, {'F', 0x1E}, {'W', 0x1F}, {'.', 0x07}}),
              R"(
|ssFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFssss|
|ssFFFWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWFFFF..ss|
|ssFWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWFFFFF..ss|
|ssFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF..ss|
|ssss...............................................................ss|
|sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss|
)");
    // The whole screen is shaded, the last cell too, and nothing scrolled.
    EXPECT_EQ(con::PeekChar(1, 1), 0xB1);
    EXPECT_EQ(con::PeekChar(80, 25), 0xB1);
    EXPECT_EQ(con::PeekAttribute(80, 25), 0x79);
}

TEST_F(Title, FirstPageWithItsRedNames) {
    // Esc on page 1 leaves at once, so a single key read is recorded.
    Keys("Esc");
    EXPECT_EQ(app->ShowDisclaimer(), 0);
    ASSERT_EQ(machine->atKeyReads.size(), 1u);  // page 2 never shown
    const Screen& page = machine->atKeyReads[0];
    EXPECT_EQ(CharPicture(page, {5, 6, 5, 6}), "\n|╔|\n");
    // The title has 19 characters and starts at 5 + 70 / 2 - 19 / 2 = 31, with a blank on either
    // side.
    EXPECT_EQ(CharPicture(page, {30, 6, 50, 6}), "\n| D I S C L A I M E R |\n");
    EXPECT_EQ(page.Attr(31, 6), 0x3E);
    ExpectPageLayout(page, 21);
    EXPECT_EQ(CharPicture(page, {7, 16, 74, 16}), "\n|" + std::string(68, ' ') + "|\n");
    EXPECT_EQ(CharPicture(page, {7, 17, 15, 17}), "\n| Warning:|\n");
    ExpectRedName(page, 8, 8, kProduct);
    ExpectRedName(page, 8, 12, kProduct);
    // This name runs over the line end: 16 characters fill columns 45 to 60, and the rest is
    // coloured separately on row 11 from column 8.
    ExpectRedName(page, 45, 10, "Zorvale ATA Hard");
    ExpectRedName(page, 8, 11, "Disk Drives");
    EXPECT_EQ(page.Char(61, 10), ' ');  // line 3 ends with the maker's name
    EXPECT_EQ(page.Attr(9, 7), 0x30);
    EXPECT_EQ(CharPicture(page, {1, 25, 45, 25}),
              "\n| Press Space key to continue, ESC to quit... |\n");
    EXPECT_EQ(AttrPicture(page, {1, 25, 34, 25}, {{'r', 0x74}, {'k', 0x70}}),
              "\n|kkkkkkkrrrrrkkkkkkkkkkkkkkkkkkrrrk|\n");
}

TEST_F(Title, SecondPageWithItsRedNamesButtonsAndKeyHelp) {
    Keys("Space Esc");
    EXPECT_EQ(app->ShowDisclaimer(), 0);
    // The assertion stops the test here, because the next line would otherwise index past the end.
    ASSERT_EQ(machine->atKeyReads.size(), 2u);
    const Screen& page = machine->atKeyReads[1];
    // Text rows end at 20 on this page; the buttons and their shadow take rows 21 and 22.
    ExpectPageLayout(page, 20);
    ExpectRedName(page, 8, 7, kProduct);
    ExpectRedName(page, 65, 12, "ZORVALE");
    ExpectRedName(page, 8, 13, "CORPORATION");
    ExpectRedName(page, 33, 19, "ZORVALE CORPORATION");
    EXPECT_EQ(page.Char(72, 12), ' ');  // the name is split at the line end
    // No page-1 text is left behind where page 2 has a shorter line.
    EXPECT_EQ(CharPicture(page, {53, 19, 74, 19}), "\n|" + std::string(22, ' ') + "|\n");
    EXPECT_EQ(CharPicture(page, {30, 21, 52, 22}), R"(
|  Agree  ▄    Quit  ▄  |
|  ▄▄▄▄▄▄▄▄   ▄▄▄▄▄▄▄▄  |
)");
    EXPECT_EQ(page.Attr(32, 21), 0x2E);
    EXPECT_EQ(page.Attr(44, 21), 0x20);
    // In the half block below the button the upper half shows the background, black, and the lower
    // half the foreground, cyan. The colours are thus the reverse of the shadow cell to the right
    // of a button.
    EXPECT_EQ(page.Attr(32, 22), 0x03);  // the shadow stands on cyan
    EXPECT_EQ(CharPicture(page, {1, 25, 35, 25}), "\n| ENTER OK  TAB Toggle  ESC Quit... |\n");
    EXPECT_EQ(AttrPicture(page, {1, 25, 35, 25}, {{'r', 0x74}, {'k', 0x70}}),
              "\n|krrrrrkkkkkrrrkkkkkkkkkrrrkkkkkkkkk|\n");
}

TEST_F(Title, KeysOnBothPages) {
    struct Case {
        const char* keys;
        uint8_t agreed;
    };
    // Focus starts on Agree and two moves return to it. Tab pressed on page 1 has no effect on
    // page 2: in that case Enter still agrees. On page 2 Space is ignored and does not press the
    // focused button.
    const Case cases[] = {
        {"Space Enter", 1},
        {"Space Tab Enter", 0},
        {"Space Tab Tab Enter", 1},
        {"Space Left Enter", 0},
        {"Space Right Right Enter", 1},
        {"Space Right Esc", 0},
        {"Space x F10 Down Space Enter", 1},
        {"Enter x Tab F1 Space Enter", 1},  // page 1 waits for Space or Esc only
        {"Esc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Start();
        Keys(c.keys);
        EXPECT_EQ(app->ShowDisclaimer(), c.agreed);
    }
}

TEST_F(Title, KeysTypedDuringTheTitleAreDiscarded) {
    // A kept Esc would leave page 1 and return 0, so the result 1 proves that both were dropped.
    TypeAhead("Esc Esc");
    Keys("Space Enter");
    EXPECT_EQ(app->ShowDisclaimer(), 1);
}

TEST_F(Title, TabMovesTheFocusBetweenAgreeAndQuit) {
    Keys("Space Tab Left Esc");
    app->ShowDisclaimer();
    const auto& reads = machine->atKeyReads;
    // One read belongs to page 1 and three to page 2: before Tab, after Tab and after Left. That
    // is why the loop below reads from index 1 + i.
    ASSERT_EQ(reads.size(), 4u);
    const uint8_t agree[] = {0x2E, 0x20, 0x2E};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[1 + i].Attr(32, 21), agree[i]);
        // Exactly one button has the focus in every view, so Quit must show the colour Agree does
        // not.
        EXPECT_EQ(reads[1 + i].Attr(44, 21), agree[i] == 0x2E ? 0x20 : 0x2E);
    }
}

TEST_F(Title, EnterShowsTheChosenButtonPressed) {
    struct Case {
        const char* keys;
        int bar;
        uint8_t agreed;
        const char* row;  // cells bar .. bar + 9 while pressed
    };
    // bar is the first face column of the raised button. Pressed, the face and label stand one
    // column further right: Agree moves from 32 to 33, Quit from 44 to 45.
    const Case cases[] = {
        {"Space Enter", 31, 1, "  Agree   "},
        {"Space Tab Enter", 42, 0, "   Quit   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Start();
        Keys(c.keys);
        EXPECT_EQ(app->ShowDisclaimer(), c.agreed);
        EXPECT_EQ(machine->delays.back(), 50u);
        const Screen& pressed = machine->atDelays.back();
        EXPECT_EQ(CharPicture(pressed, {c.bar, 21, c.bar + 9, 21}),
                  std::string("\n|") + c.row + "|\n");
        // Cyan on cyan marks the cell the face has left; the shadow row below is cleared to the
        // same colour.
        EXPECT_EQ(pressed.Attr(c.bar, 21), 0x33);
        EXPECT_EQ(pressed.Attr(c.bar + 3, 22), 0x33);
    }
}

TEST_F(Title, DisclaimerOpensWithTheSlowAnimation) {
    // Leaving from page 1 keeps the button's pause of 50 out of the list, so each delay belongs to
    // the opening.
    Keys("Esc");
    app->ShowDisclaimer();
    ASSERT_FALSE(machine->delays.empty());
    for (uint32_t delay : machine->delays) EXPECT_EQ(delay, 25u);
    EXPECT_EQ(machine->delays.size(), 35u);  // 71 columns: 34 pairs, then the right side
}

}  // namespace
