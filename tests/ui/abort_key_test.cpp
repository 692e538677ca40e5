// F10 during a long operation: the quit question over the current screen.
#include <gtest/gtest.h>

#include "app/talq.h"
#include "platform/console.h"
#include "support/screen_fixture.h"

namespace con = platform::console;
using test::CharPicture;
using test::Screen;
using test::ScreenDiff;

namespace {

// Checks the F10 poll on a simulated machine: the poll takes a key typed ahead, F10 opens the quit
// dialog, and the answer becomes the return value. TypeAhead fills the buffer before the call,
// while Keys scripts what the dialog's waiting reads receive. The machine records the screen at
// each key read, so the dialog can be examined after it has closed. Start paints a pattern, so
// that comparing with an earlier snapshot reveals cells that were not put back.
class AbortKey : public test::ScreenFixture {
protected:
    void Start() override {
        ScreenFixture::Start();
        PaintPattern();
    }
};

TEST_F(AbortKey, NoKeyWaitingReturnsAtOnce) {
    const Screen before = Screen::Current();
    EXPECT_FALSE(app->PollAbortKey());  // no key script: a wait would throw
    EXPECT_EQ(ScreenDiff(before, Screen::Current()), "");
    // No recorded read means that the poll checked for a key before trying to read one.
    EXPECT_TRUE(machine->atKeyReads.empty());
}

TEST_F(AbortKey, OtherKeysAreConsumedWithoutEffect) {
    for (const char* key : {"a", "Enter", "Esc", "Space", "Down", "Left", "F1", "F9", "y"}) {
        SCOPED_TRACE(key);
        const Screen before = Screen::Current();
        TypeAhead(key);
        EXPECT_FALSE(app->PollAbortKey());
        EXPECT_EQ(KeysWaiting(), 0u);
        EXPECT_EQ(ScreenDiff(before, Screen::Current()), "");
    }
}

TEST_F(AbortKey, OnlyOneKeystrokeIsTakenPerPoll) {
    TypeAhead("a F10");
    // The poll takes "a" and returns false; it does not search ahead, so F10 stays for the next
    // poll.
    EXPECT_FALSE(app->PollAbortKey());
    EXPECT_EQ(KeysWaiting(), 1u);
}

TEST_F(AbortKey, F10AsksOverTheScreenAndPutsItBack) {
    struct Case {
        const char* answer;
        bool quit;
    };
    // Yes starts with the focus, so two Tabs come back to it, and Esc counts as not quitting.
    const Case cases[] = {
        {"Enter", true},
        {"Right Enter", false},
        {"Tab Tab Enter", true},
        {"Esc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Start();
        const Screen before = Screen::Current();
        TypeAhead("F10");
        Keys(c.answer);
        EXPECT_EQ(app->PollAbortKey(), c.quit);
        EXPECT_EQ(ScreenDiff(before, Screen::Current()), "");
        EXPECT_EQ(machine->BytesAllocated(), 0u);
    }
}

TEST_F(AbortKey, QuestionShowsTheKeyHelpAndTheYesNoDialog) {
    TypeAhead("F10");
    Keys("Esc");
    app->PollAbortKey();
    const Screen& asking = machine->atKeyReads.at(1);  // the dialog's first read
    EXPECT_EQ(CharPicture(asking, {1, 25, 22, 25}), "\n| ENTER Yes    ESC No  |\n");
    // The key names are red on light gray (0x74); their meanings and the bar's last column are
    // black on it (0x70).
    EXPECT_EQ(asking.Attr(2, 25), 0x74);
    EXPECT_EQ(asking.Attr(8, 25), 0x70);
    EXPECT_EQ(asking.Attr(80, 25), 0x70);
    EXPECT_EQ(CharPicture(asking, {24, 12, 57, 12}), "\n|║ Are you sure you want to quit? ║|\n");
    EXPECT_EQ(asking.Attr(26, 12), 0x71);
    EXPECT_EQ(asking.Attr(33, 14), 0x2E);  // "Yes" has the focus
}

// The dialog reads the second F10 and ignores it.
TEST_F(AbortKey, SecondF10TypedQuicklyIsIgnoredByTheDialog) {
    TypeAhead("F10 F10");
    Keys("Enter");
    EXPECT_TRUE(app->PollAbortKey());
    EXPECT_EQ(machine->atKeyReads.size(), 3u);  // F10, F10 in the dialog, Enter
}

TEST_F(AbortKey, WithoutItsSaveAreaOnlyTheStatusBarStaysChanged) {
    const Screen before = Screen::Current();
    machine->allocationsLeft = 0;  // no DOS memory at all
    TypeAhead("F10");
    Keys("Right Enter");
    EXPECT_FALSE(app->PollAbortKey());
    const Screen after = Screen::Current();
    // Row 25 is left out because the status bar stays changed.
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(after.Char(column, row), before.Char(column, row)) << column << "," << row;
            EXPECT_EQ(after.Attr(column, row), before.Attr(column, row)) << column << "," << row;
        }
    }
    EXPECT_EQ(CharPicture({1, 25, 22, 25}), "\n| ENTER Yes    ESC No  |\n");
    EXPECT_EQ(machine->BytesAllocated(), 0u);
}

}  // namespace
