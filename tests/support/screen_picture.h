// Screens as pictures: the characters and the attributes of a rectangle of
// the 80 x 25 text screen rendered as two aligned text pictures, for
// expectations that can be read like the screen itself.
//
// Every row of a picture is "|" + one glyph per cell + "|", rows joined by
// new lines, with a new line before the first row and after the last so that
// a raw string literal written as
//     R"(
//     |╔══╗|
//     |╚══╝|
//     )"
// compares equal.  Box-drawing, shade and half-block characters of code
// page 437 appear as their Unicode glyphs; any other character outside
// printable ASCII appears as "¿".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test {

// Inclusive corners, 1-based (column, row).
struct Rect {
    int left, top, right, bottom;
};

// A copy of text memory at one moment.
class Screen {
public:
    static Screen Current();  // of the installed machine
    static Screen Of(const uint8_t* textMemory);
    uint8_t Char(int column, int row) const;
    uint8_t Attr(int column, int row) const;
    // The characters of `length` cells of `row` from `column`, as text.
    std::string Text(int column, int row, int length) const;
    bool operator==(const Screen& other) const { return cells_ == other.cells_; }

private:
    std::vector<uint8_t> cells_;
};

// The glyph shown for one CP437 character code.
std::string Glyph(uint8_t character);

std::string CharPicture(const Screen& screen, Rect rect);
std::string CharPicture(Rect rect);  // of the current screen

// Attributes through a legend of one letter per attribute byte.  A cell whose
// attribute is not in the legend shows "?", and a line under the picture
// names the first such attribute and its cell, so a failure explains itself.
using Legend = std::map<char, uint8_t>;
std::string AttrPicture(const Screen& screen, Rect rect, const Legend& legend);
std::string AttrPicture(Rect rect, const Legend& legend);

// The rows where two pictures differ, each as "row N" (1-based, counted from
// the picture's first row) with the wanted and the shown row under it; empty
// when they are the same.
std::string PictureDiff(const std::string& wanted, const std::string& shown);

// The cells where two screens differ, as "(column,row) 'a'/1F -> 'b'/70"
// lines; empty when they are the same cell for cell.
std::string ScreenDiff(const Screen& before, const Screen& after);

}  // namespace test
