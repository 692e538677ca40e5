// The message dialog: geometry, keys per button set, press feedback and the
// screen put back cell for cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "support/raw_keys.h"
#include "support/screen_fixture.h"
#include "ui/disp_ctl.h"

namespace con = platform::console;
using test::AttrPicture;
using test::CharPicture;
using test::Rect;
using test::Screen;

namespace {

// Runs the message dialog on a simulated machine and inspects it through recorded screens, because
// the window is normally gone when the call returns. Keys scripts the answers; atKeyReads holds
// the screen at each key read and atDelays the screen at each pause. Most checks use a red window,
// whose extent can be found by background colour alone. Tests that loop over cases call Start for
// each one, so recordings and leftover keys do not carry over, and where restoring matters they
// take a snapshot before the dialog opens.
const char kQuit[] = "Are you sure you want to quit?";

// Holds the two ways the tests call the dialog, which differ in colours and in what can be varied,
// and the helpers that locate the window on a recorded screen.
class MessageBoxTest : public test::ScreenFixture {
protected:
    // The quit question as the system asks it.
    DialogResult AskQuit() {
        return ui.MessageBox(kQuit, 1, ui::kLightGray, ui::kBlue, FrameDouble, ui::kYellow, 1,
                             YesNo, ui::kGreen, ui::kBlack, ui::kYellow, ui::kYellow, nullptr,
                             EdgeNone);
    }
    // The error-notice colours with any text and button set.
    DialogResult Notice(const char* text, uint8_t buttonSet, uint8_t animate = 1) {
        return ui.MessageBox(text, animate, ui::kRed, ui::kWhite, FrameDouble, ui::kYellow, 1,
                             buttonSet, ui::kGreen, ui::kBlack, ui::kYellow, ui::kYellow, nullptr,
                             EdgeNone);
    }

    // The smallest rectangle of red-background cells on a screen.
    static Rect RedArea(const Screen& screen) {
        // The start values lie outside the 80 by 25 screen, so the first red cell replaces all
        // four. With no red cell the result stays inverted, left 81 and right 0.
        Rect area{81, 26, 0, 0};
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // Only the background counts. Buttons and shadows inside the window are not red,
                // but the frame around them is, so the outer edges still come out right. The
                // screen beneath must have no red background of its own.
                if ((screen.Attr(column, row) >> 4) != ui::kRed) continue;
                area.left = std::min(area.left, column);
                area.top = std::min(area.top, row);
                area.right = std::max(area.right, column);
                area.bottom = std::max(area.bottom, row);
            }
        }
        return area;
    }

    static std::string TextOn(const Screen& screen, int column, int row, int length) {
        return screen.Text(column, row, length);
    }

    CDispCtl ui;
};

TEST_F(MessageBoxTest, QuitQuestionWindowTextAndButtons) {
    // A background unlike the window and its shadow makes uncovered cells recognisable in the
    // attribute picture. The attribute must be set before clearing, as the clear fills with it.
    con::SetAttribute(0x2A);
    con::ClearScreen();
    Keys("Esc");
    AskQuit();
    ASSERT_EQ(machine->atKeyReads.size(), 1u);
    const Screen& asking = machine->atKeyReads[0];
    // The window is the 30-character text plus 4 columns, 24 to 57, on rows 10 to 16. The picture
    // takes in two more columns and one more row for the window's shadow.
    EXPECT_EQ(CharPicture(asking, {24, 10, 59, 17}), R"(
|╔════════════════════════════════╗  |
|║                                ║  |
|║ Are you sure you want to quit? ║  |
|║                                ║  |
|║        Yes   ▄     No   ▄      ║  |
|║       ▄▄▄▄▄▄▄▄   ▄▄▄▄▄▄▄▄      ║  |
|╚════════════════════════════════╝  |
|                                    |
)");
    EXPECT_EQ(AttrPicture(asking, {24, 10, 59, 17},
                          {{'F', 0x7E}, {'t', 0x71}, {'b', 0x20}, {'y', 0x2E}, {'k', 0x70},
                           {'h', 0x07}, {'g', 0x2A}}),
              R"(
|FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFgg|
|FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFhh|
|FFttttttttttttttttttttttttttttttFFhh|
|FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFhh|
|FFFFFFFbbyyybbbkFFbbbbbbbbkFFFFFFFhh|
|FFFFFFFFhhhhhhhhFFFhhhhhhhhFFFFFFFhh|
|FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFhh|
|gghhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh|
)");
}

// Window size and place, text place and the button row, from the text's
// length and the button set.
TEST_F(MessageBoxTest, GeometryFollowsTextLengthAndButtonSet) {
    const std::string text130 = std::string(60, 'a') + std::string(60, 'b') + "cccccccccc";
    const std::string text60(60, 'x');
    const std::string text59(59, 'y');
    const std::string text25(25, 'z');
    struct Case {
        const char* name;
        std::string text;
        uint8_t buttonSet;
        Rect window;
        int textColumn, textRow, buttonRow, firstBar;
    };
    // A window is the text plus 4 columns unless its buttons need more: 20 characters with YesNo
    // would give 24 but get 28, while 25 give 29. Three buttons need 38. Lines hold 60 characters,
    // and an exact multiple still reserves a further line: 59 characters take rows 10 to 16, but
    // 60 take rows 8 to 15 with an empty row under the text.
    const Case cases[] = {
        {"no HDD notice", " There is no HDD present! ", OkOnly, {26, 10, 55, 16}, 28, 12, 14, 37},
        {"short OkCancel keeps two buttons inside", "0123456789", OkCancel, {27, 10, 54, 16},
         36, 12, 14, 31},
        {"20 characters YesNo", std::string(20, 'q'), YesNo, {27, 10, 54, 16}, 31, 12, 14, 31},
        {"25 characters YesNo", text25, YesNo, {27, 10, 55, 16}, 29, 12, 14, 31},
        {"short YesNoCancel keeps three inside", "0123456789", YesNoCancel, {22, 10, 59, 16},
         36, 12, 14, 26},
        {"30 characters AbortRetryIgnore", std::string(30, 'r'), AbortRetryIgnore,
         {22, 10, 59, 16}, 26, 12, 14, 26},
        {"59 characters", text59, OkOnly, {10, 10, 72, 16}, 12, 12, 14, 37},
        {"60 characters", text60, OkOnly, {10, 8, 73, 15}, 12, 10, 13, 37},
        {"130 characters", text130, OkOnly, {10, 7, 73, 15}, 12, 9, 13, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Keys("Esc");
        Notice(c.text.c_str(), c.buttonSet);
        ASSERT_EQ(machine->atKeyReads.size(), 1u);
        const Screen& asking = machine->atKeyReads[0];
        const Rect window = RedArea(asking);
        EXPECT_EQ(window.left, c.window.left);
        EXPECT_EQ(window.top, c.window.top);
        EXPECT_EQ(window.right, c.window.right);
        EXPECT_EQ(window.bottom, c.window.bottom);
        const size_t length = c.text.size();
        // Walks the text in lines of 60, all starting in the same column: 130 characters are
        // checked as 60, 60 and 10 on rows 9, 10 and 11.
        for (size_t start = 0, row = c.textRow; start < length; start += 60, ++row) {
            const int count = static_cast<int>(std::min<size_t>(60, length - start));
            EXPECT_EQ(TextOn(asking, c.textColumn, row, count), c.text.substr(start, count));
            EXPECT_EQ(asking.Attr(c.textColumn, row), 0x4F);
        }
        EXPECT_EQ(asking.Attr(c.firstBar, c.buttonRow), 0x20);
        // The cell to the left still has the window's colours, which pins down the column where
        // the bar begins.
        EXPECT_EQ(asking.Attr(c.firstBar - 1, c.buttonRow), 0x4E);
        // 0xDC is the lower half block; the button's shadow starts one column right of the bar and
        // one row below.
        EXPECT_EQ(asking.Char(c.firstBar + 1, c.buttonRow + 1), 0xDC);
    }
}

// Every set with the keys that act in it, and some that do not; the screen
// is put back cell for cell whatever the answer.
TEST_F(MessageBoxTest, KeysPerButtonSetAndTheScreenRestored) {
    struct Case {
        uint8_t buttonSet;
        const char* keys;
        DialogResult result;
    };
    // The first button has the focus at the start. With two buttons Left and Right both wrap, so
    // either reaches the second; with three buttons only Tab moves, and "Right Enter" still
    // answers with the first. Esc gives ResultEscape for OkCancel but ResultNone for the other
    // sets.
    const Case cases[] = {
        {OkOnly, "Enter", ResultOk},
        {OkOnly, "Tab Right Enter", ResultOk},
        {OkOnly, "Esc", ResultNone},
        {OkCancel, "Enter", ResultOk},
        {OkCancel, "Tab Enter", ResultCancel},
        {OkCancel, "Right Right Enter", ResultOk},
        {OkCancel, "Esc", ResultEscape},
        {YesNo, "Enter", ResultYes},
        {YesNo, "Right Enter", ResultNo},
        {YesNo, "Left Enter", ResultNo},
        {YesNo, "Tab Tab Enter", ResultYes},
        {YesNo, "x Down F10 Space Enter", ResultYes},
        {YesNo, "Tab Esc", ResultNone},
        {RetryCancel, "Enter", ResultRetry},
        {RetryCancel, "Left Enter", ResultCancel},
        {RetryCancel, "Esc", ResultNone},
        {YesNoCancel, "Tab Enter", ResultNo},
        {YesNoCancel, "Tab Tab Enter", ResultCancel},
        {YesNoCancel, "Tab Tab Tab Enter", ResultYes},
        {YesNoCancel, "Right Left Down Enter", ResultYes},
        {YesNoCancel, "Esc", ResultNone},
        {AbortRetryIgnore, "Enter", ResultAbort},
        {AbortRetryIgnore, "Tab Enter", ResultRetry},
        {AbortRetryIgnore, "Tab Tab Enter", ResultIgnore},
        {AbortRetryIgnore, "Right Enter", ResultAbort},
        {AbortRetryIgnore, "Esc", ResultNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttonSet) + ": " + c.keys);
        Start();
        PaintPattern();
        // Taken after Start and PaintPattern, since both change the screen that the dialog has to
        // put back.
        const Screen before = Screen::Current();
        Keys(c.keys);
        EXPECT_EQ(Notice("Please answer the question.", c.buttonSet), c.result);
        EXPECT_EQ(test::ScreenDiff(before, Screen::Current()), "");
        // Nothing allocated from DOS memory may remain after the dialog, whichever key closed it.
        EXPECT_EQ(machine->BytesAllocated(), 0u);
    }
}

// Two-button sets tell the arrows by their scan code alone: the keypad
// digits 4 and 6 typed with Num Lock on move the focus too.  Three-button
// sets read the character only, and a digit is no Tab.
TEST_F(MessageBoxTest, KeypadArrowDigitsMoveTheFocusOfTwoButtonSets) {
    using test::kEnterKey;
    struct Case {
        uint8_t buttonSet;
        std::vector<platform::KeyStroke> keys;
        DialogResult result;
    };
    // In the RetryCancel case 6 moves to Cancel and 4 back to Retry; in the YesNoCancel case the 6
    // is ignored and Yes keeps the focus.
    const Case cases[] = {
        {YesNo, {test::kPad6, kEnterKey}, ResultNo},
        {OkCancel, {test::kPad4, kEnterKey}, ResultCancel},
        {RetryCancel, {test::kPad6, test::kPad4, kEnterKey}, ResultRetry},
        {YesNoCancel, {test::kPad6, kEnterKey}, ResultYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttonSet);
        Start();
        // Raw strokes are needed because these keys pair a digit as character with the scan code
        // of an arrow.
        test::RawKeys(*machine, c.keys);
        EXPECT_EQ(Notice("Please answer the question.", c.buttonSet), c.result);
    }
}

TEST_F(MessageBoxTest, TabMovesTheFocusAndRedrawsTheButtons) {
    Keys("Tab Tab Tab Esc");
    Notice("0123456789", YesNoCancel);
    // Labels: Yes at 28, No at 40, Cancel at 49 on row 14.
    const int labels[] = {28, 40, 49};
    ASSERT_EQ(machine->atKeyReads.size(), 4u);
    for (int read = 0; read < 4; ++read) {
        SCOPED_TRACE(read);
        for (int b = 0; b < 3; ++b) {
            // Read 0 precedes the first Tab and read 3 follows the third, so the remainder brings
            // the focus back to Yes. The other labels must be black again, which shows that the
            // old focus is redrawn too.
            const uint8_t expected = b == read % 3 ? 0x2E : 0x20;
            EXPECT_EQ(machine->atKeyReads[read].Attr(labels[b], 14), expected) << b;
        }
    }
}

TEST_F(MessageBoxTest, EnterShowsThePressedButtonForAShortPause) {
    struct Case {
        uint8_t buttonSet;
        const char* keys;
        int bar;          // where the chosen bar began
        uint8_t labelAttr;
        const char* row;  // cells bar .. bar + 9 of the button row while pressed
    };
    // The single OK button keeps a black label (0x20) even when pressed, while a chosen button of
    // a pair has the yellow focus label (0x2E).
    const Case cases[] = {
        {YesNo, "Right Enter", 42, 0x2E, "    No    "},
        {OkOnly, "Enter", 37, 0x20, "    OK    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Start();
        Keys(c.keys);
        Notice("0123456789", c.buttonSet);
        ASSERT_FALSE(machine->delays.empty());
        // Opening the window also pauses, so the press is the last delay, not the first.
        EXPECT_EQ(machine->delays.back(), 100u);
        // The pressed look exists only during this pause; after it the dialog closes and puts the
        // old screen back.
        const Screen& pressed = machine->atDelays.back();
        EXPECT_EQ(CharPicture(pressed, {c.bar, 14, c.bar + 9, 14}),
                  std::string("\n|") + c.row + "|\n");
        EXPECT_EQ(pressed.Attr(c.bar, 14), 0x44);       // blanked in the window colour
        EXPECT_EQ(pressed.Attr(c.bar + 1, 14), 0x20);   // the bar, one column on
        EXPECT_EQ(pressed.Attr(c.bar + 4, 14), c.labelAttr);
        EXPECT_EQ(pressed.Attr(c.bar + 2, 15), 0x44);   // no shadow under it
    }
}

TEST_F(MessageBoxTest, EscLeavesWithoutPressFeedbackAndDrawnWindowsDoNotAnimate) {
    Keys("Esc");
    Notice("0123456789", YesNo, 0);
    // With animation off and Esc as the answer, neither the opening nor a press may pause. The
    // empty list also makes the first delay below belong to the second dialog.
    EXPECT_TRUE(machine->delays.empty());
    Keys("Enter");
    Notice("0123456789", YesNo, 1);
    // At least one opening step of 6 and the pause for the press.
    ASSERT_GE(machine->delays.size(), 2u);
    EXPECT_EQ(machine->delays.front(), 6u);
}

TEST_F(MessageBoxTest, KeyTypedBeforehandChoosesTheFirstButtonAtOnce) {
    // The dialog must not flush the buffer on opening: no script follows, so dropping this key
    // would leave its read without one.
    TypeAhead("Enter");
    EXPECT_EQ(AskQuit(), ResultYes);
}

TEST_F(MessageBoxTest, UnknownButtonSetReturnsAtOnceAndLeavesTheWindow) {
    const Screen before = Screen::Current();
    EXPECT_EQ(Notice("0123456789", 6), ResultNone);  // no key script: a read would throw
    EXPECT_NE(test::ScreenDiff(before, Screen::Current()), "");
    // With no buttons to make room for, the window is just 14 columns wide: the 10 characters
    // start at column 36 and the frame two columns before.
    EXPECT_EQ(RedArea(Screen::Current()).left, 34);
    EXPECT_EQ(machine->BytesAllocated(), 0u);
}

// The dialog's save area is its own: with no DOS memory left at all it still
// asks and still puts the screen back cell for cell.
TEST_F(MessageBoxTest, WithoutDosMemoryTheQuestionIsAskedAndTheScreenPutBack) {
    sim::MachineConfig config;
    config.memoryBytes = 0;
    // Boot comes before the pattern and the snapshot, so that both belong to the machine without
    // memory.
    Boot(config);
    PaintPattern();
    const Screen before = Screen::Current();
    Keys("Right Enter");
    EXPECT_EQ(AskQuit(), ResultNo);
    // The question's first letter proves that the dialog was really drawn; an unchanged screen
    // alone would also pass if it had been skipped.
    EXPECT_EQ(machine->atKeyReads.at(0).Char(26, 12), 'A');
    EXPECT_EQ(test::ScreenDiff(before, Screen::Current()), "");
}

// Texts must stay below 256 characters; a longer one is cut there rather
// than letting the window grow off the top of the screen.
TEST_F(MessageBoxTest, TextOf256CharactersOrMoreIsCutAt255) {
    std::string text;
    // Each run of 60 has its own letter, 'a' to 'e', so a row's letter tells which part of the
    // text it shows.
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i / 60);
    PaintPattern();
    const Screen before = Screen::Current();
    Keys("Enter");
    EXPECT_EQ(Notice(text.c_str(), OkOnly), ResultOk);
    const Screen& asking = machine->atKeyReads.at(0);
    const Rect window = RedArea(asking);
    EXPECT_EQ(window.top, 5);  // h = 255 / 60 + 3 = 7, T = 12 - 7
    EXPECT_EQ(window.bottom, 15);
    EXPECT_EQ(TextOn(asking, 12, 7, 60), std::string(60, 'a'));
    // Four full rows use 240 characters, which leaves 15 of the 255 for the fifth; the blank after
    // them shows where the text was cut.
    EXPECT_EQ(TextOn(asking, 12, 11, 16), std::string(15, 'e') + " ");
    EXPECT_EQ(test::ScreenDiff(before, Screen::Current()), "");
}

}  // namespace
