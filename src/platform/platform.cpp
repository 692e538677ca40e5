/*
 * Keeps the installed backend that Machine() dereferences without a check, so Install() must come
 * before DosPrint or a port access.
 */
#include "platform/platform.h"

#include <cstdarg>

#include "platform/format.h"

namespace platform {
namespace detail {
Backend* installed = nullptr;
}  // namespace detail

void Install(Backend* backend) { detail::installed = backend; }

bool Installed() { return detail::installed != nullptr; }

void DosPrint(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int length = FormatV(text, sizeof text, format, args);
    va_end(args);
    // A 600-character result is cut to the 511 that fit.
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    Machine().StandardOutput(text, static_cast<size_t>(length));
}

}  // namespace platform
