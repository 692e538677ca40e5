// What the boot menu entry put on the kernel command line for TALQ.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "live/drive_choice.h"

namespace live {

enum class Medium { Stick, Cd, Network };

struct BootOptions {
    Medium medium = Medium::Cd;  // where results cannot be kept, unless told otherwise
    std::optional<BootMediumShape> stickShape;  // talq.stick=START+SIZE
    std::vector<std::string> drives;            // talq.drives=NAME,SERIAL,...
    std::vector<std::string> args;              // talq.args=S,C: TALQ's own command line
    std::vector<std::string> problems;          // values that could not be used, for the screen
};

// Reads the talq.* parameters of a kernel command line (/proc/cmdline).
// Values are lists separated by commas (or blanks inside double quotes);
// other parameters are the kernel's and are ignored.
BootOptions ParseBootOptions(const std::string& commandLine);

}  // namespace live
