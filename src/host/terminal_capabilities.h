// What the terminal named by TERM can do, asked of its terminfo entry
// before the screen is taken over.
#pragma once

#include <string>

namespace host {

enum class TerminalKind { FullScreen, NoCursorAddressing, Unknown };

// Whether the terminal can place the cursor anywhere (a dumb terminal or a
// printing one cannot draw the PC screen).
TerminalKind KindOfTerminal();

// The locale's character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace host
