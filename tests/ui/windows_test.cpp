// Windows drawn at once: fill, frames, edges, shadow, title, status bar.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "support/screen_fixture.h"
#include "ui/disp_ctl.h"

namespace con = platform::console;
using test::AttrPicture;
using test::CharPicture;
using test::Screen;

namespace {

// The tests draw straight onto the console and read it back cell by cell; no keys or pauses are
// involved. Most first fill the screen with a known attribute or pattern, so that cells outside
// the drawn area can be checked as well as those inside. Attributes hold the background in the
// high four bits and the foreground in the low four.
class Windows : public test::ScreenFixture {
protected:
    void ClearIn(uint8_t attr) {
        con::SetAttribute(attr);
        con::ClearScreen();
    }
    CDispCtl ui;
};

TEST_F(Windows, FramedWindowWithTitleAndShadow) {
    ClearIn(0x2A);
    // Width and height are passed, so the window covers columns 3 to 12 and rows 2 to 6. With the
    // fill flag at 1 it is filled with blanks in the frame's colours, and the last colour argument
    // leaves no trace in the picture.
    ui.DrawWindow(3, 2, 10, 5, ui::kBlue, FrameSingle, ui::kYellow, 1, ui::kWhite, "Hi",
                  EdgeNone, 1, ui::kLightGray);
    EXPECT_EQ(CharPicture({2, 1, 15, 7}), R"(
|              |
| ┌─ Hi ───┐   |
| │        │   |
| │        │   |
| │        │   |
| └────────┘   |
|              |
)");
    // The title colour covers four cells, the two letters and a blank on each side, and replaces
    // the frame line beneath them. The shadow starts one row below the top and two columns right
    // of the left side.
    EXPECT_EQ(AttrPicture({2, 1, 15, 7}, {{'g', 0x2A}, {'F', 0x1E}, {'T', 0x1F}, {'.', 0x07}}),
              R"(
|gggggggggggggg|
|gFFTTTTFFFFggg|
|gFFFFFFFFFF..g|
|gFFFFFFFFFF..g|
|gFFFFFFFFFF..g|
|gFFFFFFFFFF..g|
|ggg..........g|
)");
}

TEST_F(Windows, DoubleFrameAndOnlyStylesOneAndTwoDrawAFrame) {
    struct Case {
        uint8_t style;
        const char* picture;
    };
    // Styles outside the list draw no frame at all, whereas OpenWindow turns them into the double
    // frame. A caller cannot swap one method for the other with such a style.
    const Case cases[] = {
        {FrameNone, "\n|    |\n|    |\n|    |\n"},
        {FrameSingle, "\n|┌──┐|\n|│  │|\n|└──┘|\n"},
        {FrameDouble, "\n|╔══╗|\n|║  ║|\n|╚══╝|\n"},
        {3, "\n|    |\n|    |\n|    |\n"},
        {200, "\n|    |\n|    |\n|    |\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        ClearIn(0x07);
        ui.DrawWindow(5, 5, 4, 3, ui::kCyan, c.style, ui::kWhite, 0, 0, nullptr, EdgeNone, 1, 0);
        EXPECT_EQ(CharPicture({5, 5, 8, 7}), c.picture);
        EXPECT_EQ(con::PeekAttribute(5, 5), 0x3F);
    }
}

TEST_F(Windows, ShadeFillWithoutFrameStillGetsItsTitle) {
    // With the fill flag at 0 the last argument is the foreground of the shading: light blue on
    // light gray, 0x79. The title has its own colour, and its blanks replace shading on both
    // sides.
    ui.DrawWindow(2, 2, 12, 3, ui::kLightGray, FrameNone, ui::kBlack, 0, ui::kRed, "AB", EdgeNone,
                  0, ui::kLightBlue);
    EXPECT_EQ(CharPicture({2, 2, 13, 4}), R"(
|▒▒▒ AB ▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒▒▒▒|
|▒▒▒▒▒▒▒▒▒▒▒▒|
)");
    EXPECT_EQ(AttrPicture({2, 2, 13, 4}, {{'s', 0x79}, {'t', 0x74}}), R"(
|sssttttsssss|
|ssssssssssss|
|ssssssssssss|
)");
}

// The cell (80, 25) is stored straight into text memory: writing it through
// the console would scroll the whole screen up.
TEST_F(Windows, WindowsReachingTheLastCellDoNotScroll) {
    struct Case {
        const char* name;
        uint8_t frame;
        uint8_t fillBlank;
        uint8_t lastChar;
        uint8_t lastAttr;
    };
    // Height 20 from row 6 ends at row 25, so each window includes the last cell. It has to
    // receive whatever belongs there: shading, a blank, or 0xBC, the lower right corner of the
    // double frame.
    const Case cases[] = {
        {"desk of 20 rows", FrameNone, 0, kShadeChar, 0x79},
        {"blank fill", FrameNone, 1, ' ', 0x7E},
        {"double frame", FrameDouble, 1, 0xBC, 0x7E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearIn(0x07);
        // This text stands above the window and is the probe for scrolling: one line up and it
        // would be gone from row 1.
        ui.WriteAt(1, 1, 0x1F, "top line");
        ui.DrawWindow(1, 6, 80, 20, ui::kLightGray, c.frame, ui::kYellow, 0, 0, nullptr, EdgeNone,
                      c.fillBlank, ui::kLightBlue);
        EXPECT_EQ(CharPicture({1, 1, 8, 1}), "\n|top line|\n");
        EXPECT_EQ(con::PeekChar(80, 25), c.lastChar);
        EXPECT_EQ(con::PeekAttribute(80, 25), c.lastAttr);
        EXPECT_EQ(con::PeekAttribute(79, 24), c.fillBlank == 1 ? 0x7E : 0x79);
    }
}

TEST_F(Windows, StandardDeskAndEmptyStatusBar) {
    // A desk of 19 rows fills rows 6 to 24. Row 5 above stays untouched and row 25 is left for the
    // status bar.
    ui.DrawDesk(19);
    ui.DrawEmptyStatusBar();
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(con::PeekAttribute(column, 5), 0x07) << column;
        EXPECT_EQ(con::PeekChar(column, 6), kShadeChar) << column;
        EXPECT_EQ(con::PeekAttribute(column, 24), 0x79) << column;
        EXPECT_EQ(con::PeekChar(column, 25), ' ') << column;
        EXPECT_EQ(con::PeekAttribute(column, 25), 0x70) << column;
    }
}

TEST_F(Windows, EdgesDarkenTwoSidesWithoutTouchingCharacters) {
    struct Case {
        uint8_t edge;
        const char* attrs;
    };
    // A raised edge darkens the right column and the bottom row but leaves the bottom left cell; a
    // sunken edge darkens the left column and the top row but leaves the top right cell. Just the
    // foreground changes, from white to black.
    const Case cases[] = {
        {EdgeNone, "\n|WWWWWW|\n|WWWWWW|\n|WWWWWW|\n|WWWWWW|\n"},
        {EdgeRaised, "\n|WWWWWk|\n|WWWWWk|\n|WWWWWk|\n|Wkkkkk|\n"},
        {EdgeSunken, "\n|kkkkkW|\n|kWWWWW|\n|kWWWWW|\n|kWWWWW|\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge));
        ui.DrawWindow(3, 2, 6, 4, ui::kLightGray, FrameDouble, ui::kWhite, 0, 0, nullptr, c.edge,
                      1, 0);
        EXPECT_EQ(AttrPicture({3, 2, 8, 5}, {{'W', 0x7F}, {'k', 0x70}}), c.attrs);
        EXPECT_EQ(CharPicture({3, 2, 8, 5}), "\n|╔════╗|\n|║    ║|\n|║    ║|\n|╚════╝|\n");
    }
}

TEST_F(Windows, ShadowIsAnLShapedBandTwoColumnsRightAndOneRowDown) {
    // The pattern gives the comparison something to detect: on a cleared screen, a stray blank in
    // 0x07 could pass unnoticed.
    PaintPattern();
    const Screen before = Screen::Current();
    ui.DrawShadow(5, 6, 76, 23);
    const Screen after = Screen::Current();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // From the corners (5, 6) and (76, 23) the lower band is row 23 + 1, columns 5 + 2 to
            // 76 + 2. The side band is columns 77 and 78, starting one row below the top.
            const bool underRow = row == 24 && column >= 7 && column <= 78;
            const bool besideColumns = (column == 77 || column == 78) && row >= 7 && row <= 24;
            if (underRow || besideColumns) {
                EXPECT_EQ(after.Char(column, row), ' ') << column << "," << row;
                EXPECT_EQ(after.Attr(column, row), 0x07) << column << "," << row;
            } else {
                EXPECT_EQ(after.Char(column, row), before.Char(column, row)) << column << "," << row;
                EXPECT_EQ(after.Attr(column, row), before.Attr(column, row)) << column << "," << row;
            }
        }
    }
}

TEST_F(Windows, CenteredTitleHasOneBlankOnEachSide) {
    struct Case {
        uint8_t left, right;
        const char* text;
        int firstColumn;  // of the text
    };
    // The text starts at left plus half the distance to right minus half its length, each division
    // rounding down. For 10 to 21 and "abc" that is 10 + 5 - 1 = 14, the same column as for 10 to
    // 20. The sums beside the cases leave out the left column.
    const Case cases[] = {
        {1, 80, "ABCD", 38},    // 79 / 2 - 4 / 2 = 37
        {10, 20, "abc", 14},    // 10 / 2 - 3 / 2 = 4
        {10, 21, "abc", 14},    // 11 / 2 - 1 = 4
        {12, 69, "F A I L", 37},  // 57 / 2 - 7 / 2 = 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearIn(0x07);
        ui.DrawCenteredTitle(c.left, 3, c.right, ui::kBlue, ui::kYellow, c.text);
        const int length = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(CharPicture({c.firstColumn - 1, 3, c.firstColumn + length, 3}),
                  "\n| " + std::string(c.text) + " |\n");
        EXPECT_EQ(con::PeekAttribute(c.firstColumn - 1, 3), 0x1E);
        EXPECT_EQ(con::PeekAttribute(c.firstColumn + length, 3), 0x1E);
        // One cell further out on each side the colour must be the old one, so exactly one blank
        // is painted before and after the text.
        EXPECT_EQ(con::PeekAttribute(c.firstColumn - 2, 3), 0x07);
        EXPECT_EQ(con::PeekAttribute(c.firstColumn + length + 1, 3), 0x07);
    }
}

TEST_F(Windows, StatusBarPaintsRowTwentyFiveAndWritesFromColumnTwo) {
    ui.WriteAt(1, 1, 0x1F, "top");
    // The foreground comes before the background here: black on light gray gives 0x70.
    ui.DrawStatusBar("Press Space key", ui::kBlack, ui::kLightGray);
    EXPECT_EQ(CharPicture({1, 25, 17, 25}), "\n| Press Space key |\n");
    EXPECT_EQ(con::PeekAttribute(1, 25), 0x70);
    EXPECT_EQ(con::PeekAttribute(2, 25), 0x70);
    // The bar reaches the last cell of the screen, and the text in row 1 shows that painting it
    // did not scroll.
    EXPECT_EQ(con::PeekAttribute(80, 25), 0x70);
    EXPECT_EQ(CharPicture({1, 1, 3, 1}), "\n|top|\n");
}

TEST_F(Windows, YesNoKeyHelpColoursTheKeysRed) {
    ui.DrawYesNoKeyHelp();
    EXPECT_EQ(CharPicture({1, 25, 22, 25}), "\n| ENTER Yes    ESC No  |\n");
    EXPECT_EQ(AttrPicture({1, 25, 22, 25}, {{'r', 0x74}, {'k', 0x70}}),
              "\n|krrrrrkkkkkkkkrrrkkkkk|\n");
}

TEST_F(Windows, FillAttributeKeepsCharactersAndCellAttributeFollowsTheCursor) {
    PaintPattern();
    const Screen before = Screen::Current();
    // The four numbers are left, top, right and bottom, not a width and height as in DrawWindow:
    // this recolours columns 10 to 12 on rows 3 and 4, six cells.
    ui.FillAttribute(10, 3, 12, 4, 0x4E);
    // SetCellAttribute takes no position, so the cursor must be placed first. The last cell is the
    // hardest choice, since a character written there through the console would scroll the screen.
    con::GotoXY(80, 25);
    ui.SetCellAttribute(0x1F);
    const Screen after = Screen::Current();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(after.Char(column, row), before.Char(column, row));
            uint8_t expected = before.Attr(column, row);
            if (column >= 10 && column <= 12 && row >= 3 && row <= 4) expected = 0x4E;
            if (column == 80 && row == 25) expected = 0x1F;
            EXPECT_EQ(after.Attr(column, row), expected) << column << "," << row;
        }
    }
}

}  // namespace
