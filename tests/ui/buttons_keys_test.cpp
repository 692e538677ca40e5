// Push buttons and keyboard reading.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/screen_fixture.h"
#include "ui/disp_ctl.h"

namespace con = platform::console;
using test::AttrPicture;
using test::CharPicture;
using test::Screen;

namespace {

// Checks button drawing cell by cell, then the keyboard calls of the same display class. The
// button tests draw at fixed places and compare characters and attributes separately, since a
// shadow depends on both. The key tests contrast keys already in the buffer, put there by
// TypeAhead, with keys scripted by Keys that arrive when a read waits. With neither supplied, a
// call that waits fails the test, which is how the non-waiting calls are proved.
class Buttons : public test::ScreenFixture {
protected:
    void Start() override {
        ScreenFixture::Start();
        // A light gray surface for the buttons to stand on.
        ui.DrawWindow(20, 10, 40, 10, ui::kLightGray, FrameNone, ui::kBlack, 0, 0, nullptr,
                      EdgeNone, 1, 0);
    }
    // High digit background, low digit foreground: 's' is the bare surface, 'b' the bar, 'f' a
    // focused label and 'h' the shadow row. 'g' has equal digits, so a cell blanked in the surface
    // colour differs from one never touched.
    const test::Legend legend = {
        {'s', 0x70}, {'g', 0x77}, {'b', 0x20}, {'f', 0x2E}, {'h', 0x07}};
    CDispCtl ui;
};

TEST_F(Buttons, RaisedButtonHasAHalfBlockShadowAtItsLowerRight) {
    ui.DrawButton(31, 14, ui::kGreen, ui::kBlack, ui::kLightGray, ui::kYellow, 33, "Yes", 1, 1);
    // The picture starts one cell above and left of the button. The bar covers columns 31 to 38;
    // the shadow is one half block at column 39 and a row below from 32 to 39. That row is light
    // gray on black, so its lower half blends into the surface.
    EXPECT_EQ(CharPicture({30, 13, 41, 16}), R"(
|            |
|   Yes   ▄  |
|  ▄▄▄▄▄▄▄▄  |
|            |
)");
    EXPECT_EQ(AttrPicture({30, 13, 41, 16}, legend), R"(
|ssssssssssss|
|sbbfffbbbsss|
|sshhhhhhhhss|
|ssssssssssss|
)");
}

TEST_F(Buttons, PressedButtonMovesRightAndLosesItsShadow) {
    ui.DrawButton(31, 14, ui::kGreen, ui::kBlack, ui::kLightGray, ui::kYellow, 33, "Yes", 1, 1);
    // The same coordinates as for the raised button are passed: the bar is drawn one column on, at
    // 32 to 39, and column 31 and the shadow cells are blanked.
    ui.PressButton(31, 14, ui::kGreen, ui::kBlack, ui::kLightGray, ui::kYellow, 33, "Yes", 1);
    EXPECT_EQ(CharPicture({30, 13, 41, 16}), R"(
|            |
|    Yes     |
|            |
|            |
)");
    EXPECT_EQ(AttrPicture({30, 13, 41, 16}, legend), R"(
|ssssssssssss|
|sgbbfffbbbss|
|ssggggggggss|
|ssssssssssss|
)");
}

TEST_F(Buttons, UnfocusedLabelInPlainColourAndOtherRaisedValuesLeaveTheSurroundings) {
    PaintPattern();
    const Screen before = Screen::Current();
    ui.DrawButton(42, 14, ui::kGreen, ui::kBlack, ui::kLightGray, ui::kYellow, 45, "No", 2, 0);
    const Screen after = Screen::Current();
    EXPECT_EQ(CharPicture({42, 14, 49, 14}), "\n|   No   |\n");
    EXPECT_EQ(AttrPicture({42, 14, 49, 14}, legend), "\n|bbbbbbbb|\n");
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // Only the bar's eight cells may change; a shadow would show up at column 50 or in row
            // 15.
            if (row == 14 && column >= 42 && column <= 49) continue;
            EXPECT_EQ(after.Char(column, row), before.Char(column, row)) << column << "," << row;
            EXPECT_EQ(after.Attr(column, row), before.Attr(column, row)) << column << "," << row;
        }
    }
}

class KeyReading : public test::ScreenFixture {
protected:
    CDispCtl ui;
};

TEST_F(KeyReading, ReadKeyGivesTheCharacterCodeAndZeroForExtendedKeys) {
    struct Case {
        const char* key;
        uint8_t charCode;
        uint8_t scanCode;
    };
    const Case cases[] = {
        {"Enter", 13, 0x1C}, {"Esc", 27, 0x01}, {"Tab", 9, 0x0F},   {"Space", 32, 0x39},
        {"Right", 0, 0x4D},  {"Left", 0, 0x4B}, {"PgDn", 0, 0x51},  {"F10", 0, 0x44},
        {"y", 'y', 0x15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TypeAhead(c.key);
        EXPECT_EQ(ui.ReadKey(), c.charCode);
        // The first read consumed the key, so it is typed again for the second call.
        TypeAhead(c.key);
        const platform::KeyStroke stroke = ui.ReadKeyStroke();
        EXPECT_EQ(stroke.charCode, c.charCode);
        EXPECT_EQ(stroke.scanCode, c.scanCode);
    }
}

TEST_F(KeyReading, KeyPressedNeverWaitsAndLeavesTheKeyInTheBuffer) {
    EXPECT_EQ(ui.KeyPressed(), 0);  // no key and no script: it must not wait
    TypeAhead("Down");
    EXPECT_EQ(ui.KeyPressed(), 1);
    EXPECT_EQ(ui.KeyPressed(), 1);
    EXPECT_EQ(KeysWaiting(), 1u);
    // Here 0 stands for an extended key, not for an empty buffer.
    EXPECT_EQ(ui.ReadKey(), 0);
    EXPECT_EQ(ui.KeyPressed(), 0);
}

TEST_F(KeyReading, WaitingReadsWaitForTheNextTypedKey) {
    Keys("Esc F1");
    EXPECT_EQ(ui.ReadKey(), 27);
    EXPECT_TRUE(ui::IsExtended(ui.ReadKeyStroke(), ui::kScanF1));
    EXPECT_EQ(machine->keyChecks, 0);  // a blocking read, not a spin on the check
}

TEST_F(KeyReading, FlushKeysEmptiesTheBufferWithoutWaiting) {
    TypeAhead("a Enter F10");
    ui.FlushKeys();
    EXPECT_EQ(KeysWaiting(), 0u);
    ui.FlushKeys();  // nothing typed and no script: must return, not wait
    EXPECT_EQ(KeysWaiting(), 0u);
}

// The dialogs tell arrows by the scan code alone; only the F10 poll also
// asks for a character code of 0.
TEST(KeyCodes, ScanCodeTestsWithAndWithoutTheCharacterCode) {
    EXPECT_TRUE(ui::IsExtended({0, ui::kScanLeft}, ui::kScanLeft));
    EXPECT_FALSE(ui::IsExtended({'4', ui::kScanLeft}, ui::kScanLeft));  // keypad 4
    EXPECT_FALSE(ui::IsExtended({0, ui::kScanRight}, ui::kScanLeft));
    EXPECT_TRUE(ui::HasScanCode({0, ui::kScanLeft}, ui::kScanLeft));
    EXPECT_TRUE(ui::HasScanCode({'4', ui::kScanLeft}, ui::kScanLeft));
    EXPECT_FALSE(ui::HasScanCode({0, ui::kScanRight}, ui::kScanLeft));
}

}  // namespace
