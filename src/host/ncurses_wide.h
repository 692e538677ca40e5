// ncurses with its wide-character functions (cchar_t, wget_wch).  Included
// only by the .cpp files of the terminal front end: its macros (move, clear,
// timeout ...) must not leak into other code.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
