/*
 * Finds a mode word on the command line and reads what follows it.
 */
#include "pc_kernel/scan/arguments.h"

#include <cstring>

namespace scan {

// Starting at 1 leaves 0 free to mean not found.
int WordAt(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], word) == 0) return i;
    }
    return 0;
}

const char* ArgumentAfter(int argc, char** argv, const char* word, int offset) {
    const int at = WordAt(argc, argv, word);
    return at != 0 && at + offset < argc ? argv[at + offset] : nullptr;
}

int NumberOr(const char* text, int fallback, int most) {
    int value = 0;
    if (text == nullptr || *text == '\0') return fallback;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return fallback;
        value = value * 10 + (*text - '0');
        // Checked after each digit, so a long number is refused before it can grow far past
        // `most`.
        if (value > most) return fallback;
    }
    return value;
}

}  // namespace scan
