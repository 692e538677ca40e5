// A small printf-style formatter of our own: the freestanding build has no C
// library.  Directives: %d %i %u %X %x %c %s %%, with the flags '-' and '0',
// a width and a precision (numbers or '*'), and the length modifiers h, hh
// and l.  Output is always NUL-terminated within `size`; the return value is
// the length the full text would have, as snprintf returns it.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace platform {

int FormatV(char* out, size_t size, const char* format, va_list args);
int Format(char* out, size_t size, const char* format, ...);

}  // namespace platform
