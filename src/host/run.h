#pragma once

namespace host {

// Loads the machine, runs the entry routine on it in a terminal or from a
// key script, and returns the process exit status (exit_status.h lists the
// host's own statuses).
int Run(int argc, char** argv);

}  // namespace host
