// The window that opens sideways, checked at every pause of the animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/screen_fixture.h"
#include "ui/disp_ctl.h"

namespace con = platform::console;
using test::CharPicture;
using test::Rect;
using test::Screen;

namespace {

// Each test opens a window and judges it from the screens recorded in machine->atDelays, from the
// console as it stands when OpenWindow returns, or from both. Rectangles are left, top, right,
// bottom, counted from 1 and inclusive, so {9, 5, 16, 8} shows one spare column on each side of a
// window on columns 10 to 15 and would reveal a frame drawn too wide.
class OpenWindowTest : public test::ScreenFixture {
protected:
    std::vector<std::string> PicturesAtPauses(Rect rect) {
        std::vector<std::string> pictures;
        for (const Screen& screen : machine->atDelays) pictures.push_back(CharPicture(screen, rect));
        return pictures;
    }

    // The smallest rectangle of cells with a blue background: the window.
    Rect BlueArea() {
        // The bounds start inside out, so the first blue cell sets all four. A screen without blue
        // gives {81, 26, 0, 0}, which no expected window matches.
        Rect area{81, 26, 0, 0};
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // The background is the high four bits of the attribute: 0x1E, yellow on blue,
                // gives 1. Frame and title cells count too, because they stand on the same blue.
                if ((con::PeekAttribute(column, row) >> 4) != ui::kBlue) continue;
                area.left = std::min(area.left, column);
                area.top = std::min(area.top, row);
                area.right = std::max(area.right, column);
                area.bottom = std::max(area.bottom, row);
            }
        }
        return area;
    }

    CDispCtl ui;
};

TEST_F(OpenWindowTest, EvenWidthOpensInTwoStepsAfterTheCentrePair) {
    // Width 6 covers columns 10 to 15. The first pause already shows 11 to 14, the centre pair 12
    // and 13 widened by one on each side, and the second shows 10 to 15, hence two delays.
    ui.OpenWindow(10, 5, 6, 4, 10, ui::kBlue, FrameDouble, ui::kYellow, 0, 0, nullptr, EdgeNone);
    EXPECT_EQ(machine->delays, (std::vector<uint32_t>{10, 10}));
    const std::vector<std::string> expected = {
        R"(
|  ╔══╗  |
|  ║  ║  |
|  ║  ║  |
|  ╚══╝  |
)",
        R"(
| ╔════╗ |
| ║    ║ |
| ║    ║ |
| ╚════╝ |
)"};
    EXPECT_EQ(PicturesAtPauses({9, 5, 16, 8}), expected);
    // The finished window must equal the last recorded pause, so no character here may change
    // after the final delay.
    EXPECT_EQ(CharPicture({9, 5, 16, 8}), expected.back());
    EXPECT_FALSE(machine->CursorVisible());
}

TEST_F(OpenWindowTest, OddWidthMovesTheRightSideAloneInTheLastStep) {
    // Width 7 covers columns 10 to 16. Two steps reach 10 to 15 as above; the left side is then in
    // place, and a third step with its own pause takes the right side to 16.
    ui.OpenWindow(10, 5, 7, 4, 25, ui::kBlue, FrameDouble, ui::kYellow, 0, 0, nullptr, EdgeNone);
    EXPECT_EQ(machine->delays, (std::vector<uint32_t>{25, 25, 25}));
    const std::vector<std::string> expected = {
        R"(
|  ╔══╗   |
|  ║  ║   |
|  ║  ║   |
|  ╚══╝   |
)",
        R"(
| ╔════╗  |
| ║    ║  |
| ║    ║  |
| ╚════╝  |
)",
        R"(
| ╔═════╗ |
| ║     ║ |
| ║     ║ |
| ╚═════╝ |
)"};
    EXPECT_EQ(PicturesAtPauses({9, 5, 17, 8}), expected);
    EXPECT_EQ(CharPicture({9, 5, 17, 8}), expected.back());
}

TEST_F(OpenWindowTest, FrameStylesZeroNoneOneSingleElseDouble) {
    struct Case {
        uint8_t style;
        const char* picture;
    };
    // The fallback differs from DrawWindow: there an unlisted style such as 3 leaves the window
    // unframed, here 3 and 255 give the double frame.
    const Case cases[] = {
        {FrameNone, "\n|      |\n|      |\n|      |\n"},
        {FrameSingle, "\n|┌────┐|\n|│    │|\n|└────┘|\n"},
        {FrameDouble, "\n|╔════╗|\n|║    ║|\n|╚════╝|\n"},
        {3, "\n|╔════╗|\n|║    ║|\n|╚════╝|\n"},
        {255, "\n|╔════╗|\n|║    ║|\n|╚════╝|\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        con::SetAttribute(0x07);
        con::ClearScreen();
        ui.OpenWindow(20, 10, 6, 3, 6, ui::kBlue, c.style, ui::kYellow, 0, 0, nullptr, EdgeNone);
        EXPECT_EQ(CharPicture({20, 10, 25, 12}), c.picture);
        for (int row = 10; row <= 12; ++row) {
            for (int column = 20; column <= 25; ++column) {
                EXPECT_EQ(con::PeekAttribute(column, row), 0x1E) << column << "," << row;
            }
        }
    }
}

TEST_F(OpenWindowTest, TitleShadowAndEdgeFollowTheOpening) {
    // The unusual 0x2A sets untouched cells apart from the shadow's 0x07.
    con::SetAttribute(0x2A);
    con::ClearScreen();
    // The window covers columns 10 to 21. The title starts at 10 + 11 / 2 - 3 / 2 = 14 and colours
    // its two blanks as well, so 13 to 17 are red. The raised edge turns column 21 and row 6 from
    // column 11 black.
    ui.OpenWindow(10, 3, 12, 4, 6, ui::kLightGray, FrameNone, ui::kBlue, 1, ui::kRed, "TOP",
                  EdgeRaised);
    EXPECT_EQ(CharPicture({10, 3, 23, 7}), R"(
|    TOP       |
|              |
|              |
|              |
|              |
)");
    EXPECT_EQ(test::AttrPicture({10, 3, 23, 7},
                                {{'w', 0x71}, {'k', 0x70}, {'t', 0x74}, {'.', 0x07}, {'g', 0x2A}}),
              R"(
|wwwtttttwwwkgg|
|wwwwwwwwwwwk..|
|wwwwwwwwwwwk..|
|wkkkkkkkkkkk..|
|gg............|
)");
}

// A size too small for a frame is made usable; a position off the screen is
// brought back onto it, and a window running over the edge is moved in so
// that it and its shadow stay on the screen.
TEST_F(OpenWindowTest, KeepsTheWindowUsableAndOnTheScreen) {
    struct Case {
        const char* name;
        uint8_t left, top, width, height, shadow;
        const char* title;
        Rect window;
    };
    // Width 3 grows to 5, or with a title to its length plus 6: "ABCD" gives 10, "AB" gives 8.
    // Height 2 becomes 3 only in the titled window that had to be widened; the one of width 8
    // keeps both sizes. With a shadow the window ends at column 78 and row 24, which leaves two
    // columns and one row for it.
    const Case cases[] = {
        {"as asked", 20, 10, 10, 4, 0, nullptr, {20, 10, 29, 13}},
        {"left and top 0", 0, 0, 10, 4, 0, nullptr, {1, 1, 10, 4}},
        {"tiny without title", 20, 10, 3, 1, 0, nullptr, {20, 10, 24, 11}},
        {"narrow but tall", 20, 10, 3, 6, 0, nullptr, {20, 10, 24, 15}},
        {"tiny with title", 20, 10, 3, 2, 0, "ABCD", {20, 10, 29, 12}},
        {"narrow with title keeps height", 20, 10, 3, 5, 0, "AB", {20, 10, 27, 14}},
        {"flat but wide with title", 20, 10, 8, 2, 0, "ABCD", {20, 10, 27, 11}},
        {"left and top past the screen", 90, 30, 10, 4, 0, nullptr, {71, 22, 80, 25}},
        {"over the edge with shadow", 75, 23, 10, 4, 1, nullptr, {69, 21, 78, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the clear, BlueArea would span this window and the one before.
        con::SetAttribute(0x07);
        con::ClearScreen();
        ui.WriteAt(1, 1, 0x07, "marker");
        // A window at the top covers the marker on row 1, so that case needs a second one on row
        // 25. Either marker leaves its row if the screen scrolls.
        if (c.window.top == 1) ui.WriteAt(1, 25, 0x07, "marker");
        ui.OpenWindow(c.left, c.top, c.width, c.height, 6, ui::kBlue, FrameDouble, ui::kYellow,
                      c.shadow, ui::kWhite, c.title, EdgeNone);
        const Rect area = BlueArea();
        EXPECT_EQ(area.left, c.window.left);
        EXPECT_EQ(area.top, c.window.top);
        EXPECT_EQ(area.right, c.window.right);
        EXPECT_EQ(area.bottom, c.window.bottom);
        const int markerRow = c.window.top == 1 ? 25 : 1;
        EXPECT_EQ(CharPicture({1, markerRow, 6, markerRow}), "\n|marker|\n") << "scrolled";
    }
}

}  // namespace
