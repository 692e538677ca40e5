// The built-in demo machine (the same as machines/demo.json): a supported
// ZORVALE drive with two unreadable sectors at position 0, a ZORVALE drive
// of a model the tool does not support at 1, another supplier's drive at 2,
// and nothing at 3.
#pragma once

#include "sim/pc/machine_config.h"

namespace sim {

MachineConfig DemoMachine();

}  // namespace sim
