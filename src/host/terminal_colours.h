// The 16 colours of a PC text attribute (foreground + 16 x background, the
// blink bit 80h shown as a bright background) on a terminal with 256, 16 or 8
// colours.
#pragma once

#include <cstdint>

namespace host {

struct CellColours {
    int foreground;  // terminal colour number
    int background;
    bool bold;       // 8-colour terminals show a bright foreground as bold
};

// `terminalColours` is what the terminal offers (COLORS): with 256 the
// colours are the nearest of the xterm palette to the VGA ones, so a
// terminal theme cannot change them; with 16 the ANSI colours; with 8 the
// dark half, brightness as bold foreground.
CellColours ColoursOfAttribute(uint8_t attribute, int terminalColours);

// A terminal without colours (vt100, a monochrome console) shows what the
// colours mark with reverse video and bold.
struct MonochromeLook {
    bool reverse;
    bool bold;
};

// Reverse video for a light grey or white background (the highlight bar of
// a list, dialog surfaces, the status bar) and for a yellow foreground (the
// focused button's label, titles), but not both, so yellow text on a grey
// surface still stands out; bold for the other bright foregrounds.
MonochromeLook MonochromeLookOf(uint8_t attribute);

}  // namespace host
