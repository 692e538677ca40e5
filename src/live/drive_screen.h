// The screen shown before TALQ's title: the drives at their positions, the
// disks left out and why, and the run that follows.
#pragma once

#include <string>

#include "live/boot_options.h"
#include "live/drive_choice.h"

namespace live {

// Lines ending in CR LF, for the console and the serial port alike.
std::string DriveScreen(const DriveChoice& choice, const BootOptions& options);

}  // namespace live
