// Code page 437 on a terminal whose locale is not UTF-8: the terminal's own
// line-drawing set (the VT100 alternate character set, ACS) for the frames,
// shades, blocks and arrows, plain ASCII for the rest.
#pragma once

#include <cstdint>

namespace host {

struct NarrowGlyph {
    enum Kind { Ascii, LineDrawing, None };
    Kind kind;
    // The ASCII character, or the ACS letter (as in terminfo's acsc: 'q' a
    // horizontal line, 'l' the upper left corner ...).
    char letter;
};

// None: the character has no ASCII or ACS form (accented letters, Greek);
// the locale's own character set may still hold it.
NarrowGlyph NarrowGlyphOf(uint8_t byte);

}  // namespace host
