// Which simulated PC a run uses: the machine file named by TALQ_MACHINE, or
// the built-in demo machine.
#pragma once

#include <string>

#include "sim/pc/machine.h"
#include "sim/pc/machine_config.h"

namespace host {

struct MachineChoice {
    // Unless it states realTime itself, a terminal run goes in real time.
    sim::MachineConfig config;
    // What the machine may open besides simulated drives (real drives).
    sim::MachineOptions options;
    std::string name;  // the file, for messages
};

// `path` null or empty: the demo machine.  False with a one-line reason that
// names the file (and the field at fault) in `error`.
bool ChooseMachine(const char* path, MachineChoice* choice, std::string* error);

}  // namespace host
