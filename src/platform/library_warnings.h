// Warnings the compiler raises inside its own library headers that are not
// faults of the code around them, silenced only around the functions that
// meet them, so warnings stay errors everywhere else.
#pragma once

// GCC 12 at -O3 inlines the library's string concatenation ("x" + a
// std::string) and then reports a memcpy of 2^63 bytes that "may overlap"
// (-Wrestrict) on a path no call can take: a known false positive of that
// compiler with its own headers.
#if defined(__GNUC__) && !defined(__clang__)
#define STRING_CONCAT_WARNINGS_OFF \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define STRING_CONCAT_WARNINGS_ON _Pragma("GCC diagnostic pop")
#else
#define STRING_CONCAT_WARNINGS_OFF
#define STRING_CONCAT_WARNINGS_ON
#endif
