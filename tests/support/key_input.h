// Keys for a simulated PC, as the test fixtures hand them over: a script
// served whenever the program waits for a key, or keys already typed.
#pragma once

#include <memory>
#include <string>

#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"

namespace test {

// Parses `script` ("Enter Down +500:F10") and attaches it to `machine`; the
// script lives in `*attached`.  A script that does not parse fails the test
// and leaves `*attached` as it was.
void AttachKeyScript(sim::Machine& machine, const std::string& script,
                     std::unique_ptr<sim::KeyScript>* attached);

// Pushes the keys named in `names` into the keyboard buffer, as if typed
// before the program looks; an unknown name or a full buffer fails the test.
void PushKeys(sim::Machine& machine, const std::string& names);

}  // namespace test
