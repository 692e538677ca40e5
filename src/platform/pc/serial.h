// COM1 at 3F8h, 115200 baud 8N1: the mirror of standard output and the
// line protocol the QEMU tests synchronise on.  Protocol lines start with
// "TALQ: " at the beginning of a line; they never reach the screen.
#pragma once

#include <cstddef>

namespace pc::serial {

void Init();
// Raw text; "\n" goes out as CR LF.
void Write(const char* text, size_t length);
// One protocol line, printf-style, on a line of its own.
void Line(const char* format, ...);

}  // namespace pc::serial
