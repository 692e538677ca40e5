#include "host/terminal_colours.h"

namespace host {
namespace {

constexpr int kPcColours = 16;
constexpr int kBrightBit = 8;

// PC colour order: black, blue, green, cyan, red, magenta, brown, light
// grey, then the bright eight.  The ANSI order swaps blue and red, cyan and
// yellow.
constexpr int kAnsi[kBrightBit] = {0, 4, 2, 6, 1, 5, 3, 7};

// The xterm-256 palette entries closest to the VGA text colours
// (00h, AAh, 55h, FFh levels; brown is AA5500h).
constexpr int kXterm256[kPcColours] = {16, 19, 34, 37, 124, 127, 130, 248,
                                        240, 63, 83, 87, 203, 207, 227, 231};

int TerminalColour(int pcColour, int terminalColours) {
    if (terminalColours >= 256) return kXterm256[pcColour];
    const int base = kAnsi[pcColour & (kBrightBit - 1)];
    if (terminalColours >= kPcColours && (pcColour & kBrightBit) != 0) return base + kBrightBit;
    return base;
}

}  // namespace

CellColours ColoursOfAttribute(uint8_t attribute, int terminalColours) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x0F;
    CellColours cell;
    cell.foreground = TerminalColour(foreground, terminalColours);
    cell.background = TerminalColour(background, terminalColours);
    cell.bold = terminalColours < kPcColours && (foreground & kBrightBit) != 0;
    return cell;
}

MonochromeLook MonochromeLookOf(uint8_t attribute) {
    constexpr int kLightGrey = 7;
    constexpr int kYellow = 14;
    const int foreground = attribute & 0x0F;
    const bool lightBackground = ((attribute >> 4) & kLightGrey) == kLightGrey;
    const bool yellow = foreground == kYellow;
    return {lightBackground != yellow, !yellow && (foreground & kBrightBit) != 0};
}

}  // namespace host
