// The files the simulated drives keep (`image`, `logArea`), looked at
// before anything is made: each is a regular file or a new name in an
// existing folder; no file serves two purposes (a log area that is a drive's
// image would overwrite its sectors); an existing log area is one, of its
// size.  Changes nothing.
#pragma once

#include <string>

#include "sim/machine/machine_config.h"

namespace sim {

// False with one line naming the field ("drives[0].logArea"), the file and
// the problem in `error`.
bool CheckDriveFiles(const MachineConfig& config, std::string* error);

}  // namespace sim
