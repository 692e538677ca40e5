// The 16 text colours and the attribute byte they make: foreground in bits
// 0-3, background in bits 4-7.
#pragma once

#include <cstdint>

namespace ui {

enum Colour : uint8_t {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGray = 7,
    kDarkGray = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
};

constexpr uint8_t Attr(uint8_t fg, uint8_t bg) { return static_cast<uint8_t>(fg + 16 * bg); }

}  // namespace ui
