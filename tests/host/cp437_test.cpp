/*
 * Checks the host's conversion of code page 437 bytes to Unicode code points and to UTF-8 text.
 * The first test compares a constant table of chosen bytes with their expected characters, and the
 * second sweeps the byte range for rules that hold across it. The third checks the UTF-8 bytes
 * appended to a string that already has content.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One expected pair; the description serves only to name the glyph in a failure message.
struct Glyph {
    uint8_t byte;
    char32_t unicode;
    const char* what;
};

// Spot checks over every region of the table: the control-byte glyphs, the
// ASCII half, accented letters, box drawing, shades and blocks, Greek.
constexpr Glyph kGlyphs[] = {
    {0x00, U' ', "NUL shows as a blank"},
    {0x01, U'\u263A', "white smiley"},
    {0x07, U'\u2022', "bullet"},
    {0x0D, U'\u266A', "note"},
    {0x10, U'\u25BA', "right triangle"},
    {0x11, U'\u25C4', "left triangle"},
    {0x18, U'\u2191', "arrow up"},
    {0x19, U'\u2193', "arrow down"},
    {0x1A, U'\u2192', "arrow right"},
    {0x1B, U'\u2190', "arrow left"},
    {0x1E, U'\u25B2', "up triangle"},
    {0x1F, U'\u25BC', "down triangle"},
    {0x20, U' ', "space"},
    {0x41, U'A', "ASCII letter"},
    {0x7E, U'~', "tilde"},
    {0x7F, U'\u2302', "house"},
    {0x80, U'\u00C7', "C cedilla"},
    {0x9C, U'\u00A3', "pound sign"},
    {0xB0, U'\u2591', "light shade"},
    {0xB1, U'\u2592', "medium shade"},
    {0xB2, U'\u2593', "dark shade"},
    {0xB3, U'\u2502', "single vertical"},
    {0xBA, U'\u2551', "double vertical"},
    {0xBB, U'\u2557', "double top right"},
    {0xBC, U'\u255D', "double bottom right"},
    {0xBF, U'\u2510', "single top right"},
    {0xC0, U'\u2514', "single bottom left"},
    {0xC4, U'\u2500', "single horizontal"},
    {0xC5, U'\u253C', "single cross"},
    {0xC8, U'\u255A', "double bottom left"},
    {0xC9, U'\u2554', "double top left"},
    {0xCD, U'\u2550', "double horizontal"},
    {0xD9, U'\u2518', "single bottom right"},
    {0xDA, U'\u250C', "single top left"},
    {0xDB, U'\u2588', "full block"},
    {0xDC, U'\u2584', "lower half block"},
    {0xDF, U'\u2580', "upper half block"},
    {0xE1, U'\u00DF', "sharp s (beta)"},
    {0xE3, U'\u03C0', "pi"},
    {0xF8, U'\u00B0', "degree"},
    {0xFA, U'\u00B7', "middle dot"},
    {0xFE, U'\u25A0', "black square"},
    {0xFF, U'\u00A0', "no-break space"},
};

TEST(Cp437, GlyphsOfEveryRegion) {
    for (const Glyph& glyph : kGlyphs) {
        // The byte is widened to int because a uint8_t would be streamed as a raw character, not
        // as a hex number.
        EXPECT_EQ(host::Cp437ToUnicode(glyph.byte), glyph.unicode)
            << glyph.what << " (byte " << std::hex << int{glyph.byte} << ")";
    }
}

TEST(Cp437, PrintableAsciiStandsForItselfAndNoTwoBytesShare) {
    for (int byte = 0x20; byte <= 0x7E; ++byte) {
        EXPECT_EQ(host::Cp437ToUnicode(static_cast<uint8_t>(byte)), static_cast<char32_t>(byte));
    }
    // 00h and 20h both show as a blank; every other byte has its own glyph.
    std::set<char32_t> seen;
    // The counter is an int because a uint8_t would wrap from FFh to 0 and the loop would not end.
    for (int byte = 1; byte <= 0xFF; ++byte) {
        // insert() gives false in second when the code point is already in the set, so a clash is
        // reported at the later of the two bytes.
        EXPECT_TRUE(seen.insert(host::Cp437ToUnicode(static_cast<uint8_t>(byte))).second)
            << "byte " << std::hex << byte << " repeats a glyph";
    }
}

TEST(Cp437, Utf8OfOneTwoAndThreeByteCharacters) {
    struct Case {
        uint8_t byte;
        std::string utf8;
    };
    // The lengths follow the code points: 9Ch is U+00A3, which splits into 00010 and 100011 and
    // gives C2 A3; C9h is U+2554, which splits into 0010, 010101 and 010100 and gives E2 95 94.
    const Case cases[] = {
        {'A', "A"},
        {0x9C, "\xC2\xA3"},      // pound sign, two bytes
        {0xFF, "\xC2\xA0"},      // no-break space
        {0xC9, "\xE2\x95\x94"},  // double top left, three bytes
        {0xB1, "\xE2\x96\x92"},  // medium shade
        {0x01, "\xE2\x98\xBA"},  // smiley
    };
    for (const Case& c : cases) {
        // The leading x shows that the call appends and leaves earlier text in place.
        std::string out = "x";
        host::AppendCp437AsUtf8(c.byte, &out);
        EXPECT_EQ(out, "x" + c.utf8) << "byte " << std::hex << int{c.byte};
    }
}

}  // namespace
