/*
 * Checks how a PC text attribute byte, foreground in the low four bits and background in the high
 * four, becomes terminal colours, bold or reverse video. A table fixes exact results for 256, 16
 * and 8 colours, a loop looks for two foregrounds that collide, and pairs of attributes are
 * compared for a screen without colours.
 */
#include "host/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct AttributeCase {
    const char* name;
    uint8_t attribute;
    // Selects the numbering of the expected values: 0x1F has background 19 with 256 colours but 4
    // with 16.
    int terminalColours;
    int foreground;
    int background;
    // Tells bright from dark where 8 colours leave one number for both: 0x1F gives 7 with bold,
    // 0x07 gives 7 without.
    bool bold;
};

// ANSI numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, +8 bright.
const AttributeCase kCases[] = {
    {"white on blue, 256", 0x1F, 256, 231, 19, false},
    {"light grey on black, 256", 0x07, 256, 248, 16, false},
    {"brown is not dark yellow, 256", 0x06, 256, 130, 16, false},
    {"dark grey, 256", 0x08, 256, 240, 16, false},
    {"yellow on red, 256", 0x4E, 256, 227, 124, false},
    {"blink bit as bright background, 256", 0xCE, 256, 227, 203, false},
    {"white on blue, 16", 0x1F, 16, 15, 4, false},
    {"cyan on red, 16", 0x43, 16, 6, 1, false},
    {"light blue on light grey, 16", 0x79, 16, 12, 7, false},
    {"blink bit as bright background, 16", 0xCE, 16, 11, 9, false},
    {"white on blue, 8", 0x1F, 8, 7, 4, true},
    {"light grey on black, 8", 0x07, 8, 7, 0, false},
    {"blink background folds to its dark colour, 8", 0xC1, 8, 4, 1, false},
};

TEST(TerminalColours, AttributeOnTerminalsOf256And16And8Colours) {
    for (const AttributeCase& c : kCases) {
        const host::CellColours cell = host::ColoursOfAttribute(c.attribute, c.terminalColours);
        EXPECT_EQ(cell.foreground, c.foreground) << c.name;
        EXPECT_EQ(cell.background, c.background) << c.name;
        EXPECT_EQ(cell.bold, c.bold) << c.name;
    }
}

TEST(TerminalColours, EveryPcColourHasItsOwnTerminalColour) {
    // 8 is left out because bright and dark colours share a number there.
    for (int terminalColours : {16, 256}) {
        std::set<int> seen;
        for (int colour = 0; colour < 16; ++colour) {
            const auto cell = host::ColoursOfAttribute(static_cast<uint8_t>(colour), terminalColours);
            // insert() returns false in second when an earlier colour already took this number.
            EXPECT_TRUE(seen.insert(cell.foreground).second)
                << "colour " << colour << " on " << terminalColours;
        }
    }
}

}  // namespace

namespace {

// What must stay apart on a terminal without colours.
TEST(TerminalColours, MonochromeKeepsTheHighlightAndTheFocusApart) {
    const struct {
        const char* name;
        uint8_t marked;
        uint8_t plain;
    } pairs[] = {
        {"list row: highlight bar vs row", 0x70, 0x30},
        {"button: focused label vs other label", 0x2E, 0x20},
        {"dialog: yellow on grey vs black on grey", 0x7E, 0x70},
    };
    for (const auto& p : pairs) {
        // Only the difference counts, so either one of a pair may be the reversed one.
        EXPECT_NE(host::MonochromeLookOf(p.marked).reverse, host::MonochromeLookOf(p.plain).reverse) << p.name;
    }
    EXPECT_FALSE(host::MonochromeLookOf(0x07).reverse) << "plain text";
    EXPECT_TRUE(host::MonochromeLookOf(0x1F).bold) << "white stays bright";
}

}  // namespace
