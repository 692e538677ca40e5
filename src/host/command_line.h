// The host's command line.  The program itself counts only the first
// letter of its arguments, so that a typo such as `talq sdb` or `talq
// status` would start a test that writes to the drive.  On the host every
// argument must be exactly one of the program's documented forms; anything
// else is refused before the machine is built, and --help and --version are
// answered here.
#pragma once

#include <string>

namespace host {

enum class CommandLineVerdict {
    Run,      // one of the program's forms: hand it to the program
    Help,     // --help
    Version,  // --version
    Refused,  // anything else; `problem` says what
};

CommandLineVerdict CheckCommandLine(int argc, char** argv, std::string* problem);

// The one-line usage, the help text and the version line.
extern const char* const kUsageLine;
extern const char* const kHelpText;
extern const char* const kVersionLine;

}  // namespace host
