// The folder on the stick that keeps one run's results.
#pragma once

#include <string>

#include "live/drive_choice.h"

namespace live {

constexpr const char* kStickMount = "/stick";

// Mounts the stick's FAT partition (the boot medium's first) at kStickMount
// and makes TALQ/<date>_<time>_<serial> there; the folder, or "" when the
// results cannot be kept on the stick, with the reason in `why`.
std::string PrepareStickFolder(const DriveChoice& choice, std::string* why);

}  // namespace live
