// The selection list: window size, groups and separators, scrolling, keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

class ListBoxTest : public test::ScreenFixture {
protected:
    // A framed list at (10, 5): white-on-blue frame, yellow items, the
    // highlight on red.
    int16_t Show(const std::vector<std::string>& texts, uint8_t rows,
                 const std::vector<uint16_t>& groups, uint8_t fkeysA = 0, uint8_t fkeysB = 0) {
        items_.clear();
        for (const std::string& text : texts) items_.push_back(text.c_str());
        return ui.ListBox(10, 5, 0, FrameSingle, ui::kBlue, ui::kYellow, ui::kWhite, 0, nullptr,
                          ui::kWhite, items_.data(), static_cast<uint16_t>(items_.size()), rows,
                          static_cast<uint16_t>(groups.size()), groups.data(), ui::kRed, EdgeNone,
                          0, fkeysA, fkeysB);
    }

    // The configuration screen's call: 71-character heading, four lines.
    int16_t ShowConfiguration(const std::vector<std::string>& lines) {
        items_.clear();
        for (const std::string& text : lines) items_.push_back(text.c_str());
        const uint16_t group[] = {4};
        return ui.ListBox(4, 9, 1, FrameNone, ui::kCyan, ui::kBlack, ui::kCyan, 0,
                          heading_.c_str(), ui::kBlue, items_.data(), 4, 4, 1, group,
                          ui::kLightGray, EdgeNone, 0, 0, 0);
    }

    std::string Lines(const Screen& screen, int rows, int width) {
        return CharPicture(screen, {11, 6, 10 + width, 5 + rows});
    }
    std::string Highlight(const Screen& screen, int rows, int width) {
        return AttrPicture(screen, {11, 6, 10 + width, 5 + rows}, {{'i', 0x1E}, {'H', 0x4E}});
    }

    static std::vector<std::string> Numbered(const char* prefix, int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
        return texts;
    }

    const std::string heading_ = std::string(" Drive") + std::string(65, '.');
    CDispCtl ui;

private:
    std::vector<const char*> items_;
};

TEST_F(ListBoxTest, TenItemsScrollDownByOneRowAndPgUpGoesBackToTheTop) {
    Keys("Down Down Down Down PgUp Esc");
    EXPECT_EQ(Show(Numbered("Item ", 10), 4, {10}), -1);
    const auto& reads = machine->atKeyReads;
    ASSERT_EQ(reads.size(), 6u);
    EXPECT_EQ(CharPicture(reads[0], {10, 5, 17, 10}), R"(
|┌──────┐|
|│Item 0│|
|│Item 1│|
|│Item 2│|
|│Item 3│|
|└──────┘|
)");
    EXPECT_EQ(Highlight(reads[0], 4, 6), "\n|HHHHHH|\n|iiiiii|\n|iiiiii|\n|iiiiii|\n");
    EXPECT_EQ(Lines(reads[3], 4, 6), "\n|Item 0|\n|Item 1|\n|Item 2|\n|Item 3|\n");
    EXPECT_EQ(Highlight(reads[3], 4, 6), "\n|iiiiii|\n|iiiiii|\n|iiiiii|\n|HHHHHH|\n");
    EXPECT_EQ(Lines(reads[4], 4, 6), "\n|Item 1|\n|Item 2|\n|Item 3|\n|Item 4|\n");
    EXPECT_EQ(Highlight(reads[4], 4, 6), "\n|iiiiii|\n|iiiiii|\n|iiiiii|\n|HHHHHH|\n");
    EXPECT_EQ(Lines(reads[5], 4, 6), "\n|Item 0|\n|Item 1|\n|Item 2|\n|Item 3|\n");
    EXPECT_EQ(Highlight(reads[5], 4, 6), "\n|HHHHHH|\n|iiiiii|\n|iiiiii|\n|iiiiii|\n");
}

TEST_F(ListBoxTest, WrapAroundAndPagingScrollToTheEnds) {
    Keys("Up Down Up Up Up Up PgDn Enter");
    EXPECT_EQ(Show(Numbered("Item ", 10), 4, {10}), 9);
    const auto& reads = machine->atKeyReads;
    ASSERT_EQ(reads.size(), 8u);
    // Up from the first item: the last item on the last row.
    EXPECT_EQ(Lines(reads[1], 4, 6), "\n|Item 6|\n|Item 7|\n|Item 8|\n|Item 9|\n");
    EXPECT_EQ(Highlight(reads[1], 4, 6), "\n|iiiiii|\n|iiiiii|\n|iiiiii|\n|HHHHHH|\n");
    // Down from the last item: back to the top.
    EXPECT_EQ(Lines(reads[2], 4, 6), "\n|Item 0|\n|Item 1|\n|Item 2|\n|Item 3|\n");
    // Up within the window moves the highlight only; above it, scrolls by one.
    EXPECT_EQ(Lines(reads[4], 4, 6), "\n|Item 6|\n|Item 7|\n|Item 8|\n|Item 9|\n");
    EXPECT_EQ(Highlight(reads[4], 4, 6), "\n|iiiiii|\n|iiiiii|\n|HHHHHH|\n|iiiiii|\n");
    EXPECT_EQ(Lines(reads[6], 4, 6), "\n|Item 6|\n|Item 7|\n|Item 8|\n|Item 9|\n");
    EXPECT_EQ(Highlight(reads[6], 4, 6), "\n|HHHHHH|\n|iiiiii|\n|iiiiii|\n|iiiiii|\n");
    // PgDn: the last item, window at the end.
    EXPECT_EQ(Highlight(reads[7], 4, 6), "\n|iiiiii|\n|iiiiii|\n|iiiiii|\n|HHHHHH|\n");
}

TEST_F(ListBoxTest, GroupsAreSeparatedByDashesThatAreSteppedOver) {
    const std::vector<std::string> texts = {"A0", "A1", "A2", "B0", "B1", "B2"};
    Keys("Down Down Down Up Up Up Up Enter");
    EXPECT_EQ(Show(texts, 4, {3, 3}), 5);
    const auto& reads = machine->atKeyReads;
    ASSERT_EQ(reads.size(), 8u);
    EXPECT_EQ(Lines(reads[0], 4, 2), "\n|A0|\n|A1|\n|A2|\n|--|\n");
    EXPECT_EQ(Highlight(reads[0], 4, 2), "\n|HH|\n|ii|\n|ii|\n|ii|\n");
    // Down from A2: B0 on the last row with the separator just above it.
    EXPECT_EQ(Lines(reads[3], 4, 2), "\n|A1|\n|A2|\n|--|\n|B0|\n");
    EXPECT_EQ(Highlight(reads[3], 4, 2), "\n|ii|\n|ii|\n|ii|\n|HH|\n");
    // Up from B0 skips the separator to A2, still in the window.
    EXPECT_EQ(Lines(reads[4], 4, 2), "\n|A1|\n|A2|\n|--|\n|B0|\n");
    EXPECT_EQ(Highlight(reads[4], 4, 2), "\n|ii|\n|HH|\n|ii|\n|ii|\n");
    // Up above the window brings A0 onto the first row.
    EXPECT_EQ(Lines(reads[6], 4, 2), "\n|A0|\n|A1|\n|A2|\n|--|\n");
    EXPECT_EQ(Highlight(reads[6], 4, 2), "\n|HH|\n|ii|\n|ii|\n|ii|\n");
    // Up from the first item: the end of the list.
    EXPECT_EQ(Lines(reads[7], 4, 2), "\n|--|\n|B0|\n|B1|\n|B2|\n");
    EXPECT_EQ(Highlight(reads[7], 4, 2), "\n|ii|\n|ii|\n|ii|\n|HH|\n");
}

TEST_F(ListBoxTest, KeysAndTheirResults) {
    struct Case {
        const char* keys;
        uint8_t fkeysA, fkeysB;
        int16_t result;
    };
    const Case cases[] = {
        {"Enter", 0, 0, 0},
        {"Down Down Enter", 0, 0, 2},
        {"Up Enter", 0, 0, 3},
        {"Down Down Down Down Enter", 0, 0, 0},
        {"PgDn Enter", 0, 0, 3},
        {"PgDn PgUp Enter", 0, 0, 0},
        {"Esc", 0, 0, -1},
        {"Down Down Esc", 1, 1, -1},
        {"x Space Tab Left Right Backspace Enter", 0, 0, 0},
        {"Down F1", 1, 0, 101},
        {"F2", 1, 0, 110},
        {"Down Down F4", 1, 0, 122},
        {"F3 F8 F1", 1, 0, 100},
        {"Down F3", 0, 1, 131},
        {"Up F8", 0, 1, 143},
        {"F1 F2 F4 Down Enter", 0, 1, 1},
        {"F1 F3 Enter", 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Start();
        Keys(c.keys);
        EXPECT_EQ(Show(Numbered("Drive ", 4), 4, {4}, c.fkeysA, c.fkeysB), c.result);
    }
}

// The moving keys are told by their scan code alone, so the keypad digits
// typed with Num Lock on move the highlight as their keys do.
TEST_F(ListBoxTest, KeypadDigitsMoveLikeTheirArrowAndPagingKeys) {
    using test::kEnterKey;
    struct Case {
        const char* name;
        std::vector<platform::KeyStroke> keys;
        int16_t result;
    };
    const Case cases[] = {
        {"2 2 as Down Down", {test::kPad2, test::kPad2, kEnterKey}, 2},
        {"8 as Up from the first", {test::kPad8, kEnterKey}, 3},
        {"3 as PgDn", {test::kPad3, kEnterKey}, 3},
        {"3 9 as PgDn PgUp", {test::kPad3, test::kPad9, kEnterKey}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        test::RawKeys(*machine, c.keys);
        EXPECT_EQ(Show(Numbered("Drive ", 4), 4, {4}), c.result);
    }
}

TEST_F(ListBoxTest, ItemLongerThan78CharactersReturnsZeroBeforeDrawing) {
    const Screen before = Screen::Current();
    EXPECT_EQ(Show({"short", std::string(79, 'x')}, 2, {2}), 0);  // no keys: a read would throw
    EXPECT_EQ(test::ScreenDiff(before, Screen::Current()), "");
    Keys("Enter");
    EXPECT_EQ(Show({"short", std::string(78, 'x')}, 2, {2}), 0);
    EXPECT_NE(test::ScreenDiff(before, Screen::Current()), "");
}

TEST_F(ListBoxTest, RowsAreLimitedToTheLinesOfTheList) {
    struct Case {
        int count;
        uint8_t rows;
        std::vector<uint16_t> groups;
        int bottomRow;  // of the window, which starts on row 5
    };
    const Case cases[] = {
        {3, 10, {3}, 9},        // 3 lines
        {6, 20, {3, 3}, 13},    // 7 lines
        {4, 0, {4}, 7},         // at least one row
        {4, 2, {}, 8},          // group count 0 counts as one group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Start();
        Keys("Enter");
        Show(Numbered("I", c.count), c.rows, c.groups);
        EXPECT_EQ(con::PeekChar(10, c.bottomRow), 0xC0);  // bottom-left corner
        EXPECT_EQ(con::PeekChar(10, c.bottomRow + 1), ' ');
    }
}

TEST_F(ListBoxTest, ConfigurationListAsWideAsItsLongestLine) {
    Keys("Esc");
    ShowConfiguration({"  Drive 0: " + std::string(60, 'n'), "  Drive 1: None",
                       "  Drive 2: None", "  Drive 3: None"});
    const Screen& shown = machine->atKeyReads[0];
    // Columns 4 to 76, rows 9 to 14, heading on row 9, lines from column 5.
    for (int row = 9; row <= 14; ++row) {
        EXPECT_EQ(shown.Attr(3, row) >> 4, 0) << row;
        EXPECT_EQ(shown.Attr(4, row) >> 4, ui::kCyan) << row;
        EXPECT_EQ(shown.Attr(76, row) >> 4, ui::kCyan) << row;
        EXPECT_EQ(shown.Attr(77, row) >> 4, 0) << row;
    }
    EXPECT_EQ(shown.Attr(4, 15), 0x07);
    EXPECT_EQ(CharPicture(shown, {4, 9, 11, 9}), "\n|  Drive.|\n");  // blank, then the heading
    EXPECT_EQ(shown.Attr(5, 9), 0x31);
    EXPECT_EQ(CharPicture(shown, {5, 10, 16, 10}), "\n|  Drive 0: n|\n");
    EXPECT_EQ(CharPicture(shown, {5, 13, 16, 13}), "\n|  Drive 3: N|\n");
    // Item 0 in black on light gray across the whole inside of the window.
    EXPECT_EQ(shown.Attr(5, 10), 0x70);
    EXPECT_EQ(shown.Attr(75, 10), 0x70);
    EXPECT_EQ(shown.Attr(5, 11), 0x30);
}

TEST_F(ListBoxTest, ConfigurationListNarrowerThanItsHeadingIsCentred) {
    Keys("Down Esc");
    ShowConfiguration({"  Drive 0: " + std::string(58, 'n'), "  Drive 1: Other",
                       "  Drive 2: None", "  Drive 3: None"});
    const Screen& shown = machine->atKeyReads[1];
    // 71-character heading, odd: 76 columns wide, columns 4 to 79.
    EXPECT_EQ(shown.Attr(79, 12) >> 4, ui::kCyan);
    EXPECT_EQ(shown.Attr(80, 12) >> 4, 0);
    // The longest line has 69 characters: lines start in column 41 - 34 = 7.
    EXPECT_EQ(CharPicture(shown, {7, 11, 18, 11}), "\n|  Drive 1: O|\n");
    EXPECT_EQ(shown.Attr(6, 11), 0x70);  // the highlight spans the inside
    EXPECT_EQ(shown.Attr(78, 11), 0x70);
    EXPECT_EQ(shown.Attr(6, 10), 0x30);
    EXPECT_FALSE(machine->CursorVisible());
}

// A list longer than the screen: the window takes all 25 rows and shows 23
// lines, scrolling within them.
TEST_F(ListBoxTest, ListTallerThanTheScreenFillsItAndScrolls) {
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) texts.push_back((i < 10 ? "Row0" : "Row") + std::to_string(i));
    std::vector<const char*> items;
    for (const std::string& text : texts) items.push_back(text.c_str());
    const uint16_t group[] = {30};
    std::string keys;
    for (int i = 0; i < 23; ++i) keys += "Down ";
    Keys(keys + "Enter");
    EXPECT_EQ(ui.ListBox(10, 1, 0, FrameSingle, ui::kBlue, ui::kYellow, ui::kWhite, 0, nullptr,
                         ui::kWhite, items.data(), 30, 30, 1, group, ui::kRed, EdgeNone, 0, 0, 0),
              23);
    const auto& reads = machine->atKeyReads;
    ASSERT_EQ(reads.size(), 24u);
    EXPECT_EQ(CharPicture(reads.front(), {10, 1, 16, 2}), "\n|┌─────┐|\n|│Row00│|\n");
    EXPECT_EQ(CharPicture(reads.front(), {10, 24, 16, 25}), "\n|│Row22│|\n|└─────┘|\n");
    EXPECT_EQ(CharPicture(reads.back(), {10, 1, 16, 2}), "\n|┌─────┐|\n|│Row01│|\n");
    EXPECT_EQ(CharPicture(reads.back(), {10, 24, 16, 25}), "\n|│Row23│|\n|└─────┘|\n");
    EXPECT_EQ(reads.back().Attr(11, 24), 0x4E);
}

TEST_F(ListBoxTest, AnimatedListOpensWithFifteenMillisecondSteps) {
    Keys("Enter");
    ShowConfiguration({"  Drive 0: None", "  Drive 1: None", "  Drive 2: None", "  Drive 3: None"});
    ASSERT_FALSE(machine->delays.empty());
    for (uint32_t delay : machine->delays) EXPECT_EQ(delay, 15u);
}

}  // namespace
