// The files the simulated drives keep (`image`, `logArea`), looked at
// before anything is made: each is a regular file or a new name in an
// existing folder; no file serves two purposes (a log area that is a drive's
// image would overwrite its sectors, an image that is the machine file
// would grow over it); an existing log area is one, of its size.  Changes
// nothing.
#pragma once

#include <string>
#include <vector>

#include "sim/core/file_checks.h"
#include "sim/pc/machine_config.h"

namespace sim {

// Every drive file of `config`, named by its field ("drives[0].logArea").
std::vector<NamedFile> DriveFiles(const MachineConfig& config);

// False with one line naming the field, the file and the problem in
// `error`.  `machineFile` is the file `config` was read from.
bool CheckDriveFiles(const MachineConfig& config, const std::string& machineFile, std::string* error);

}  // namespace sim
