// The kernels' command lines.  The loaders put different things before the
// arguments (the kernel's path or nothing), so a mode is looked for as a
// whole word.
#pragma once

namespace scan {

// The index of `word` among the arguments, 0 when it is not there.
int WordAt(int argc, char** argv, const char* word);

// The argument `offset` places after `word`, or null.
const char* ArgumentAfter(int argc, char** argv, const char* word, int offset);

// The decimal number `text`, or `fallback` when it is none or above `most`.
int NumberOr(const char* text, int fallback, int most);

}  // namespace scan
