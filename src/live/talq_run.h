// One run of the static talq on the Linux console: its terminal is the
// console, its drives those of the machine file, its screen log copied to
// the serial port as it grows.
#pragma once

#include <string>
#include <vector>

#include "live/console.h"

namespace live {

struct RunFiles {
    std::string machine;    // TALQ_MACHINE
    std::string result;     // TALQ_RESULT
    std::string screenLog;  // TALQ_SCREEN_LOG
    std::string errors;     // the program's standard error
};

// Runs `program` with TALQ's command line `args`; the exit status as a shell
// gives it (128 + N after signal N).
int RunTalq(const std::string& program, const std::vector<std::string>& args, const RunFiles& files,
            Console* console);

}  // namespace live
