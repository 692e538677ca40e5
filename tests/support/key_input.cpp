/*
 * Turns key names into keystrokes for a machine, either as an attached script or straight into its
 * keyboard buffer.
 */
#include "support/key_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace test {

void AttachKeyScript(sim::Machine& machine, const std::string& script,
                     std::unique_ptr<sim::KeyScript>* attached) {
    std::vector<sim::ScriptedKey> keys;
    std::string error;
    // ASSERT_TRUE returns from this function only; the calling test runs on unless it checks for
    // the failure.
    ASSERT_TRUE(sim::ParseKeyScript(script, &keys, &error)) << error;
    *attached = std::make_unique<sim::KeyScript>(std::move(keys));
    (*attached)->Attach(machine);
}

void PushKeys(sim::Machine& machine, const std::string& names) {
    std::istringstream in(names);
    std::string name;
    while (in >> name) {
        const auto key = sim::KeyStrokeFromName(name);
        // Keys pushed before a bad name stay in the buffer.
        ASSERT_TRUE(key.has_value()) << name;
        ASSERT_TRUE(machine.GetKeyboard().Push(*key)) << "keyboard buffer full at " << name;
    }
}

}  // namespace test
