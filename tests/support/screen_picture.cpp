/*
 * Copies text memory into Screen objects and turns them into strings that tests can compare.
 * CharPicture and AttrPicture walk a rectangle row by row, reading cells through Screen, whose
 * accessors share the Offset calculation. PictureDiff splits two such pictures back into rows,
 * while ScreenDiff compares two copies cell by cell without a picture.
 */
#include "support/screen_picture.h"

#include <cstdio>

#include "platform/platform.h"

namespace test {
namespace {

struct GlyphName {
    uint8_t code;
    const char* glyph;
};

// The glyphs are strings because each takes several bytes in UTF-8; a code without an entry here
// falls through to the "¿" in Glyph.
constexpr GlyphName kGlyphs[] = {
    {0xB0, "░"}, {0xB1, "▒"}, {0xB2, "▓"}, {0xB3, "│"}, {0xBA, "║"}, {0xBB, "╗"},
    {0xBC, "╝"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC4, "─"}, {0xC8, "╚"}, {0xC9, "╔"},
    {0xCD, "═"}, {0xD9, "┘"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"},
};

// Two bytes per cell, character first: (1,1) is 0 and (80,25) is 3998. Column 81 of row 1 lands on
// column 1 of row 2 without an error, so callers must keep columns in range; an offset beyond the
// copy makes at() throw.
size_t Offset(int column, int row) {
    return static_cast<size_t>(((row - 1) * platform::kScreenColumns + (column - 1)) * 2);
}

}  // namespace

Screen Screen::Current() { return Of(platform::Machine().TextMemory()); }

// The pointer must reach kTextMemoryBytes bytes; later drawing does not alter the copy.
Screen Screen::Of(const uint8_t* textMemory) {
    Screen screen;
    screen.cells_.assign(textMemory, textMemory + platform::kTextMemoryBytes);
    return screen;
}

uint8_t Screen::Char(int column, int row) const { return cells_.at(Offset(column, row)); }
uint8_t Screen::Attr(int column, int row) const { return cells_.at(Offset(column, row) + 1); }

// Gives the raw character codes, not the glyphs that the pictures use.
std::string Screen::Text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Char(column + i, row));
    return text;
}

std::string Glyph(uint8_t character) {
    if (character >= 0x20 && character < 0x7F) return std::string(1, static_cast<char>(character));
    for (const GlyphName& g : kGlyphs) {
        if (g.code == character) return g.glyph;
    }
    return "¿";
}

std::string CharPicture(const Screen& screen, Rect rect) {
    std::string picture = "\n";
    for (int row = rect.top; row <= rect.bottom; ++row) {
        picture += "|";
        for (int column = rect.left; column <= rect.right; ++column) {
            picture += Glyph(screen.Char(column, row));
        }
        picture += "|\n";
    }
    return picture;
}

std::string CharPicture(Rect rect) { return CharPicture(Screen::Current(), rect); }

std::string AttrPicture(const Screen& screen, Rect rect, const Legend& legend) {
    std::string picture = "\n";
    std::string unknown;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        picture += "|";
        for (int column = rect.left; column <= rect.right; ++column) {
            const uint8_t attr = screen.Attr(column, row);
            char letter = '?';
            // The search runs on after a match, so if two letters share an attribute, the later
            // one in the map's key order is shown.
            for (const auto& [name, value] : legend) {
                if (value == attr) letter = name;
            }
            // Only the first unknown cell in reading order is noted.
            if (letter == '?' && unknown.empty()) {
                char note[64];
                std::snprintf(note, sizeof note, "? first: %02X at (%d,%d)\n", attr, column, row);
                unknown = note;
            }
            picture += letter;
        }
        picture += "|\n";
    }
    return picture + unknown;
}

std::string AttrPicture(Rect rect, const Legend& legend) {
    return AttrPicture(Screen::Current(), rect, legend);
}

namespace {

std::vector<std::string> Lines(const std::string& picture) {
    std::vector<std::string> lines;
    // Skips the new line that opens a picture, so "\n|ab|\n|cd|\n" gives two rows; the closing new
    // line adds no empty one.
    size_t start = picture.empty() || picture[0] != '\n' ? 0 : 1;
    while (start < picture.size()) {
        size_t end = picture.find('\n', start);
        if (end == std::string::npos) end = picture.size();
        lines.push_back(picture.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string PictureDiff(const std::string& wanted, const std::string& shown) {
    const std::vector<std::string> want = Lines(wanted);
    const std::vector<std::string> got = Lines(shown);
    std::string diff;
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        // A picture with fewer rows is filled up with "(none)". The note AttrPicture adds under a
        // picture counts as a row too, so it shows up in the difference.
        const std::string w = i < want.size() ? want[i] : "(none)";
        const std::string g = i < got.size() ? got[i] : "(none)";
        if (w != g) diff += "row " + std::to_string(i + 1) + "\n  wanted " + w + "\n  shown  " + g + "\n";
    }
    return diff;
}

std::string ScreenDiff(const Screen& before, const Screen& after) {
    std::string diff;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
            // Compares the bytes, not the glyphs: two different codes that both show as "¿" still
            // give a line.
            if (before.Char(column, row) == after.Char(column, row) &&
                before.Attr(column, row) == after.Attr(column, row)) {
                continue;
            }
            char line[96];
            std::snprintf(line, sizeof line, "(%d,%d) '%s'/%02X -> '%s'/%02X\n", column, row,
                          Glyph(before.Char(column, row)).c_str(), before.Attr(column, row),
                          Glyph(after.Char(column, row)).c_str(), after.Attr(column, row));
            diff += line;
        }
    }
    return diff;
}

}  // namespace test
