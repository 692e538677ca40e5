#pragma once

namespace host {

// Loads the machine, runs the entry routine on it in a terminal or from a
// key script, and returns the process exit status.
int Run(int argc, char** argv);

}  // namespace host
