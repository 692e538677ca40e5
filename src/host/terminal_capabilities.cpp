/*
 * Answers two questions about the terminal, from terminfo and from the locale.
 */
#include "host/terminal_capabilities.h"

#include <langinfo.h>
#include <unistd.h>

#include <cstring>

#include "host/ncurses_wide.h"
// After curses.h: term.h's capability macros stay in this file.
#include <ncursesw/term.h>

namespace host {

TerminalKind KindOfTerminal() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return TerminalKind::Unknown;
    // A missing string capability comes back as null, and a name that is not a string capability
    // as -1, so both are ruled out.
    const char* cursorAddress = tigetstr("cup");
    const bool addressable = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
    // Detached first, so curses keeps no pointer to the freed entry.
    del_curterm(set_curterm(nullptr));
    return addressable ? TerminalKind::FullScreen : TerminalKind::NoCursorAddressing;
}

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace host
