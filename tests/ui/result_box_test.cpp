// The full-screen result dialog: fixed layout, information lines, Ok and
// the Yes/No question.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/raw_keys.h"
#include "support/screen_fixture.h"
#include "ui/disp_ctl.h"

namespace con = platform::console;
using test::AttrPicture;
using test::CharPicture;
using test::Screen;

namespace {

const char* const kFailLines[] = {"The drive did not pass the QUICK TEST.",
                                  "An Error was detected on the HDD."};

// The information lines a call enables.
struct Info {
    // With every flag at 0, a plain Info() asks for no information line; a test sets just the flag
    // and the value it is about.
    uint8_t showErrorCode = 0;
    uint8_t showModel = 0;
    uint8_t showNumber = 0;
    uint16_t errorCode = 0;
    const char* suffix = "00";
    const char* model = "";
    int16_t number = 0;
};

// ResultBox does not return until a key closes it, so keys are queued before Show is called. The
// open dialog is then examined in machine->atKeyReads, recorded while it waited for a key, and the
// pressed button in the last entry of machine->atDelays. The return value is 1 for Ok and Yes, 0
// for No and Esc.
class ResultBoxTest : public test::ScreenFixture {
protected:
    // The message array is passed whatever lineCount says, so a count of 0 must keep its text off
    // the screen. The tests find the information line on row 12, which is where InfoLine reads.
    uint8_t Show(uint8_t askYesNo, const Info& info = Info(), uint8_t lineCount = 2) {
        return ui.ResultBox(ui::kLightGray, ui::kBlack, ui::kRed, ui::kRed, "F A I L", lineCount,
                            kFailLines, askYesNo, info.showErrorCode, info.showModel, 12,
                            info.model, info.errorCode, info.suffix, info.showNumber,
                            info.number);
    }

    std::string InfoLine(const Screen& screen) {
        std::string text;
        // Columns 15 to 68 run from the start of the text to the last cell inside the frame, whose
        // right side is column 69.
        for (int column = 15; column <= 68; ++column) text += static_cast<char>(screen.Char(column, 12));
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
        // an empty string. The case "none" depends on this.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    CDispCtl ui;
};

TEST_F(ResultBoxTest, OkDialogLayout) {
    Keys("x");
    Info info;
    info.showErrorCode = 1;
    info.errorCode = 0x1A2B;
    info.suffix = "A1";
    EXPECT_EQ(Show(0, info), 1);
    // The first key read is the moment when the dialog is complete and nothing has been pressed
    // yet. at() throws if no key was read, instead of reading past the end.
    const Screen& asking = machine->atKeyReads.at(0);
    EXPECT_EQ(CharPicture(asking, {12, 8, 71, 20}), R"(
|╔═══════════════════════ F A I L ════════════════════════╗▒▒|
|║                                                        ║  |
|║  The drive did not pass the QUICK TEST.                ║  |
|║  An Error was detected on the HDD.                     ║  |
|║  Error Code  : 1A2BA1                                  ║  |
|║                                                        ║  |
|║                                                        ║  |
|║                                                        ║  |
|║                                                        ║  |
|║                          Ok   ▄                        ║  |
|║                        ▄▄▄▄▄▄▄▄                        ║  |
|╚════════════════════════════════════════════════════════╝  |
|▒▒                                                          |
)");
    // The desk around the window and the status bar.
    EXPECT_EQ(CharPicture(asking, {1, 5, 3, 7}), "\n|   |\n|▒▒▒|\n|▒▒▒|\n");
    EXPECT_EQ(asking.Attr(1, 6), 0x79);
    EXPECT_EQ(asking.Attr(80, 24), 0x79);
    // The status bar text starts in column 2 and its 26 characters end in column 27; column 28 is
    // already plain bar.
    EXPECT_EQ(CharPicture(asking, {1, 25, 28, 25}), "\n| Press any key to continue. |\n");
    EXPECT_EQ(asking.Attr(2, 25), 0x74);
    EXPECT_EQ(asking.Attr(28, 25), 0x70);
    // Colours: red frame and title, black text, the focused Ok label yellow.
    EXPECT_EQ(AttrPicture(asking, {34, 8, 46, 8}, {{'r', 0x74}}), "\n|rrrrrrrrrrrrr|\n");
    EXPECT_EQ(asking.Attr(15, 10), 0x70);
    EXPECT_EQ(asking.Attr(15, 12), 0x70);
    // The button face is columns 36 to 43, with the two letters of Ok yellow on 39 and 40. Column
    // 44 is its shadow, a lower half block in black on the window's gray.
    EXPECT_EQ(AttrPicture(asking, {35, 17, 45, 17}, {{'w', 0x74}, {'b', 0x20}, {'y', 0x2E}, {'k', 0x70}}),
              "\n|wbbbyybbbkw|\n");
}

TEST_F(ResultBoxTest, InformationLines) {
    struct Case {
        const char* name;
        Info info;
        const char* line;
    };
    auto code = [](uint16_t value, const char* suffix) {
        Info info;
        info.showErrorCode = 1;
        info.errorCode = value;
        info.suffix = suffix;
        return info;
    };
    auto model = [](const char* text) {
        Info info;
        info.showModel = 1;
        info.model = text;
        return info;
    };
    auto number = [](int16_t value) {
        Info info;
        info.showNumber = 1;
        info.number = value;
        return info;
    };
    // The error code is hexadecimal without leading zeros, followed directly by the suffix: 0 and
    // "00" give "000", not "000000". The model is cut after 20 characters, counting the blank
    // inside it, so the long one ends in "AB".
    const Case cases[] = {
        {"error code", code(0x1A2B, "A1"), "Error Code  : 1A2BA1"},
        {"error code 0", code(0, "00"), "Error Code  : 000"},
        {"largest error code", code(0xFFFF, "9Z"), "Error Code  : FFFF9Z"},
        {"30-character model cut to 20", model("ZORVALE KRQ6400EG ABCDEFGHIJKL"),
         "You can now use your ZORVALE KRQ6400EG AB"},
        {"short model", model("KRQ64"), "You can now use your KRQ64"},
        {"number", number(-5), "-5"},
        {"large number", number(32767), "32767"},
        {"none", Info(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start has to come before Keys in each round: at(0) must be the first key read of this
        // case, not of an earlier one.
        Start();
        Keys("Enter");
        Show(0, c.info);
        EXPECT_EQ(InfoLine(machine->atKeyReads.at(0)), c.line);
    }
}

TEST_F(ResultBoxTest, WithoutMessageLinesOnlyTitleInformationAndButtonsShow) {
    Keys("Enter");
    Info info;
    info.showNumber = 1;
    info.number = 7;
    Show(0, info, 0);
    const Screen& asking = machine->atKeyReads.at(0);
    // Rows 9 to 16 are the inside of the frame above the button row. The one cell skipped holds
    // the digit, which is checked after the loop.
    for (int row = 9; row <= 16; ++row) {
        for (int column = 13; column <= 68; ++column) {
            if (row == 12 && column == 15) continue;
            EXPECT_EQ(asking.Char(column, row), ' ') << column << "," << row;
        }
    }
    EXPECT_EQ(asking.Char(15, 12), '7');
}

TEST_F(ResultBoxTest, OkClosesOnAnyKeyWithPressFeedback) {
    for (const char* key : {"Enter", "Esc", "x", "F10", "Down"}) {
        SCOPED_TRACE(key);
        Start();
        Keys(key);
        // Esc also returns 1 here, since Ok is the sole answer; in the question it means No.
        EXPECT_EQ(Show(0), 1);
        ASSERT_FALSE(machine->delays.empty());
        // The pause of 50 is the one that shows the button pressed. It is the last delay, so
        // atDelays.back() is the pressed picture.
        EXPECT_EQ(machine->delays.back(), 50u);
        const Screen& pressed = machine->atDelays.back();
        // The pressed button moves one column right, onto its own shadow: the O goes from column
        // 39 to 40 and the face now ends at 44. The row below loses its half blocks, and column 36
        // returns to the window's gray.
        EXPECT_EQ(CharPicture(pressed, {36, 17, 45, 18}), "\n|    Ok    |\n|          |\n");
        EXPECT_EQ(pressed.Attr(36, 17), 0x77);
        EXPECT_EQ(pressed.Attr(40, 17), 0x2E);
        EXPECT_EQ(pressed.Attr(44, 17), 0x20);
    }
}

TEST_F(ResultBoxTest, QuestionLayoutWithKeyHelp) {
    Keys("Esc");
    Show(1);
    const Screen& asking = machine->atKeyReads.at(0);
    EXPECT_EQ(CharPicture(asking, {30, 17, 52, 18}), R"(
|   Yes   ▄     No   ▄  |
|  ▄▄▄▄▄▄▄▄   ▄▄▄▄▄▄▄▄  |
)");
    // Yes has the focus at first, shown by the yellow label on green; the label without focus is
    // black on green.
    EXPECT_EQ(asking.Attr(33, 17), 0x2E);
    EXPECT_EQ(asking.Attr(45, 17), 0x20);
    EXPECT_EQ(CharPicture(asking, {1, 25, 22, 25}), "\n| ENTER Yes    ESC No  |\n");
    EXPECT_EQ(AttrPicture(asking, {1, 25, 22, 25}, {{'r', 0x74}, {'k', 0x70}}),
              "\n|krrrrrkkkkkkkkrrrkkkkk|\n");
}

TEST_F(ResultBoxTest, QuestionKeys) {
    struct Case {
        const char* typedBefore;
        const char* keys;
        uint8_t result;
        bool pressed;
    };
    // Focus starts on Yes and each arrow or Tab moves it to the other button, so two moves lead
    // back to Yes. Esc answers 0 at once, without the pressed picture. Space does not press a
    // button.
    const Case cases[] = {
        {"", "Enter", 1, true},
        {"", "Esc", 0, false},
        {"", "Right Enter", 0, true},
        {"", "Left Left Enter", 1, true},
        {"", "Tab Enter", 0, true},
        {"", "x F10 Space Down Enter", 1, true},
        {"Enter", "Right Enter", 0, true},  // keys typed during the test are dropped
        {"Esc Esc", "Enter", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typedBefore) + " / " + c.keys);
        Start();
        // The early keys are chosen so that obeying them would change the answer: a kept Enter
        // would return 1 before Right was read, and a kept Esc would return 0.
        TypeAhead(c.typedBefore);
        Keys(c.keys);
        EXPECT_EQ(Show(1), c.result);
        const bool pressPause = !machine->delays.empty() && machine->delays.back() == 50u;
        EXPECT_EQ(pressPause, c.pressed);
    }
}

// The arrows are told by their scan code alone: the keypad digits 4 and 6
// typed with Num Lock on move the focus as the arrows do.
TEST_F(ResultBoxTest, KeypadArrowDigitsMoveTheFocus) {
    using test::kEnterKey;
    struct Case {
        const char* name;
        std::vector<platform::KeyStroke> keys;
        uint8_t result;
    };
    // If the 6 were ignored, Enter would press Yes and the result would be 1 instead of 0.
    const Case cases[] = {
        {"6 as Right", {test::kPad6, kEnterKey}, 0},
        {"4 4 as Left Left", {test::kPad4, test::kPad4, kEnterKey}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        test::RawKeys(*machine, c.keys);
        EXPECT_EQ(Show(1), c.result);
    }
}

TEST_F(ResultBoxTest, PressingNoShowsItsButtonPressed) {
    Keys("Tab Enter");
    EXPECT_EQ(Show(1), 0);
    const Screen& pressed = machine->atDelays.back();
    // The face of No is normally columns 42 to 49 with its label at 45. Pressed, the label stands
    // at 46 and column 42 shows the window's background.
    EXPECT_EQ(CharPicture(pressed, {42, 17, 51, 18}), "\n|    No    |\n|          |\n");
    EXPECT_EQ(pressed.Attr(42, 17), 0x77);
    EXPECT_EQ(pressed.Attr(46, 17), 0x2E);
    EXPECT_EQ(pressed.Attr(33, 17), 0x20);  // Yes still raised, without focus
    // 0xDC is the lower half block, the first cell of the shadow below Yes. Pressing one button
    // must leave the other's shadow alone.
    EXPECT_EQ(pressed.Char(32, 18), 0xDC);
}

}  // namespace
