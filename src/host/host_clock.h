// The date and time a run's machine starts at.  A run that shows the
// machine in real time, or tests a real drive, starts at the host's local
// time, so the record written onto a drive and the screens carry the day
// of the test; a run in virtual time keeps the machine file's (or the
// fixed default) start, so that it stays reproducible.
#pragma once

#include <string>

#include "sim/pc/machine_config.h"

namespace host {

// The host's local time as "YYYY-MM-DD HH:MM:SS"; empty when the machine's
// RTC cannot show it (before 1980, after 2099).
std::string HostLocalTime();

// Sets the machine's start time from the host clock where the run asks for
// it (real time or a real drive) and the machine file gives none.
void ChooseStartTime(sim::MachineConfig* config);

}  // namespace host
