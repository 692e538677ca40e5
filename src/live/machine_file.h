// The machine file that names the chosen disks at their positions.
#pragma once

#include <string>

#include "live/drive_choice.h"

namespace live {

// {"drives": [{"position": 0, "device": "/dev/sda"}, ...]}: only the
// positions that have a disk; talq refuses any it cannot use safely.
std::string MachineFile(const DriveChoice& choice);

}  // namespace live
