#include "host/terminal_glyphs.h"

namespace host {
namespace {

struct LineDrawing {
    uint8_t byte;
    char letter;
};

// Single and double lines both map to the terminal's single lines.
constexpr LineDrawing kLineDrawing[] = {
    {0xB3, 'x'}, {0xBA, 'x'},                                      // vertical
    {0xC4, 'q'}, {0xCD, 'q'},                                      // horizontal
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},            // upper left
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},            // upper right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},            // lower left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},            // lower right
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},            // tee pointing right
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},            // tee pointing left
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},            // tee pointing up
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},            // tee pointing down
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},            // crossing
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                         // shades
    {0xDB, '0'}, {0xDC, '0'}, {0xDF, '0'}, {0xDD, '0'}, {0xDE, '0'},  // blocks
    {0xFE, '0'},
    {0x18, '-'}, {0x1E, '-'}, {0x19, '.'}, {0x1F, '.'},            // up, down
    {0x1A, '+'}, {0x10, '+'}, {0x1B, ','}, {0x11, ','},            // right, left
    {0x04, '`'}, {0x07, '~'}, {0xF9, '~'}, {0xFA, '~'},            // diamond, bullets
    {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'},            // degree, plus-minus, <=, >=
    {0xE3, '{'}, {0x9C, '}'},                                      // pi, pound
};

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;

}  // namespace

NarrowGlyph NarrowGlyphOf(uint8_t byte) {
    if (byte == 0) return {NarrowGlyph::Ascii, ' '};
    if (byte >= kFirstPrintable && byte < kDelete) return {NarrowGlyph::Ascii, static_cast<char>(byte)};
    for (const LineDrawing& entry : kLineDrawing) {
        if (entry.byte == byte) return {NarrowGlyph::LineDrawing, entry.letter};
    }
    return {NarrowGlyph::None, '?'};
}

}  // namespace host
