// Which simulated PC a run uses: the machine file named by TALQ_MACHINE, or
// the built-in demo machine.
#pragma once

#include <string>

#include "sim/machine_config.h"

namespace host {

struct MachineChoice {
    sim::MachineConfig config;
    // The file sets realTime itself; otherwise a terminal run goes in real time.
    bool realTimeGiven = false;
};

// `path` null or empty: the demo machine.  False with a one-line reason that
// names the file (and the field at fault) in `error`.
bool ChooseMachine(const char* path, MachineChoice* choice, std::string* error);

}  // namespace host
