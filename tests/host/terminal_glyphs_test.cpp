/*
 * Checks how code page 437 bytes are replaced where only ASCII and the terminal's line-drawing set
 * can be shown. A table fixes kind and letter for chosen bytes, and a loop then checks the kind
 * alone over the whole frame range.
 */
#include "host/terminal_glyphs.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalGlyphs, FramesShadesAndArrowsInTheLineDrawingSet) {
    const struct {
        uint8_t byte;
        host::NarrowGlyph::Kind kind;
        // For LineDrawing this is the letter that selects the glyph in the VT100 set, so single
        // C4h and double CDh both expect 'q'.
        char letter;
    } cases[] = {
        {0xC4, host::NarrowGlyph::LineDrawing, 'q'}, {0xCD, host::NarrowGlyph::LineDrawing, 'q'},
        {0xBA, host::NarrowGlyph::LineDrawing, 'x'}, {0xC9, host::NarrowGlyph::LineDrawing, 'l'},
        {0xBC, host::NarrowGlyph::LineDrawing, 'j'}, {0xB1, host::NarrowGlyph::LineDrawing, 'a'},
        {0xDC, host::NarrowGlyph::LineDrawing, '0'}, {0x18, host::NarrowGlyph::LineDrawing, '-'},
        {0x19, host::NarrowGlyph::LineDrawing, '.'}, {'A', host::NarrowGlyph::Ascii, 'A'},
        {0x00, host::NarrowGlyph::Ascii, ' '},       {0x82, host::NarrowGlyph::None, '?'},
    };
    for (const auto& c : cases) {
        const host::NarrowGlyph glyph = host::NarrowGlyphOf(c.byte);
        // The cast prints the byte as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(glyph.kind, c.kind) << int(c.byte);
        EXPECT_EQ(glyph.letter, c.letter) << int(c.byte);
    }
}

// Every frame character of code page 437 (B3h-DAh) has a line-drawing form.
TEST(TerminalGlyphs, EveryBoxCharacterHasALineDrawingForm) {
    for (int byte = 0xB3; byte <= 0xDA; ++byte) {
        EXPECT_EQ(host::NarrowGlyphOf(static_cast<uint8_t>(byte)).kind, host::NarrowGlyph::LineDrawing)
            << std::hex << byte;
    }
}

}  // namespace
