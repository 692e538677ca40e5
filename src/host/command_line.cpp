/*
 * Sorts the command line into run, help, version or refused, and holds the texts that go with
 * them. CheckCommandLine tries the accepted forms in turn, and whatever is left is refused with a
 * message naming one argument. The message is written only for a refusal; otherwise the caller's
 * string stays untouched.
 */
#include "host/command_line.h"

namespace host {
namespace {

// A run letter as the program takes it, in either case.
bool IsRunLetter(const char* arg, const char* letters) {
    // The empty string is ruled out first, so arg[1] is read only when it exists. Exactly one
    // character may remain, which turns away "sdb" although it starts with a run letter.
    if (arg[0] == '\0' || arg[1] != '\0') return false;
    for (const char* letter = letters; *letter != '\0'; ++letter) {
        // The letters list must be upper case: 'Q' - 'A' + 'a' gives 'q'.
        if (arg[0] == *letter || arg[0] == *letter - 'A' + 'a') return true;
    }
    return false;
}

// Names an argument in a message: quoted, cut, unprintable bytes as '?'.
std::string Quoted(const char* arg) {
    constexpr size_t kMostShown = 40;
    std::string shown;
    for (const char* c = arg; *c != '\0' && shown.size() < kMostShown; ++c) {
        // Control characters and bytes outside ASCII fail this range whether char is signed or
        // not, so an argument cannot send escape sequences to the terminal.
        shown += *c >= ' ' && *c <= '~' ? *c : '?';
    }
    return "'" + shown + "'";
}

}  // namespace

const char* const kUsageLine = "usage: talq [C | Q | S [C | Q]] (see talq --help)";

const char* const kHelpText =
    "Usage: talq [C | Q | S [C | Q]]\n"
    "\n"
    "TALQ, the Zorvale ATA Hard Disk Drive Diagnostic Tool 6.20, on a simulated PC\n"
    "whose positions may name real drives of this machine (TALQ_MACHINE).\n"
    "\n"
    "  (no argument)  the interactive run, in the terminal or from TALQ_KEYS\n"
    "  C              QUICK TEST of the drive at position 0, then the COMPREHENSIVE\n"
    "                 TEST, then a summary screen that waits for a key\n"
    "  Q              the QUICK TEST alone, then the summary screen\n"
    "  S [C | Q]      the silent run: the same tests without questions (QUICK TEST\n"
    "                 alone without a second argument); the outcome is the exit\n"
    "                 status.  Runs without a screen when there is no usable\n"
    "                 terminal, with a progress line on standard error\n"
    "  --help         print this help\n"
    "  --version      print the version\n"
    "\n"
    "The letters may be given in either case; any other argument is refused with\n"
    "status 2 before a drive is touched.\n"
    "\n"
    "Environment: TALQ_MACHINE (the machine file), TALQ_KEYS (scripted keys),\n"
    "TALQ_SCREEN_LOG (screen pictures), TALQ_RESULT (a JSON summary of the run).\n"
    "The manual, with the exit statuses and what TALQ writes to a real drive:\n"
    "man talq.  The record on a drive: talq-record --help.\n";

// Ends with a line break, as the help text does; kUsageLine has none.
const char* const kVersionLine = "talq 6.20 (Zorvale ATA Hard Disk Drive Diagnostic Tool)\n";

CommandLineVerdict CheckCommandLine(int argc, char** argv, std::string* problem) {
    if (argc == 2 && std::string(argv[1]) == "--help") return CommandLineVerdict::Help;
    if (argc == 2 && std::string(argv[1]) == "--version") return CommandLineVerdict::Version;
    // Past this point argv[1] exists.
    if (argc <= 1) return CommandLineVerdict::Run;
    if (argc == 2 && IsRunLetter(argv[1], "CQS")) return CommandLineVerdict::Run;
    if (argc == 3 && IsRunLetter(argv[1], "S") && IsRunLetter(argv[2], "CQ")) {
        return CommandLineVerdict::Run;
    }
    // Name the first argument that is out of place.
    int at = 1;
    // The index stays below argc, since the complete forms have already returned. "C Q" names 'Q',
    // because only S takes a second letter; "S C x" names 'x'; "--help x" names '--help'.
    if (IsRunLetter(argv[1], "CQS")) at = 2;
    if (at == 2 && argc > 2 && IsRunLetter(argv[1], "S") && IsRunLetter(argv[2], "CQ")) at = 3;
    *problem = "unexpected argument " + Quoted(argv[at]);
    return CommandLineVerdict::Refused;
}

}  // namespace host
