/*
 * Owns one simulated machine at a time, installs it as the platform's machine and reads its screen
 * back through the console.
 */
#include "support/sim_fixture.h"

#include "platform/console.h"
#include "support/key_input.h"

namespace test {

sim::Machine& SimFixture::Boot(const sim::MachineConfig& config) {
    // The script was attached to the old machine, so it goes first.
    script_.reset();
    machine_ = std::make_unique<sim::Machine>(config);
    platform::Install(machine_.get());
    return *machine_;
}

void SimFixture::Keys(const std::string& script) {
    // Needs a machine from Boot, since the pointer is dereferenced unchecked.
    AttachKeyScript(*machine_, script, &script_);
}

std::string SimFixture::Text(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>(platform::console::PeekChar(column + i, row));
    }
    return text;
}

uint8_t SimFixture::Attr(int column, int row) { return platform::console::PeekAttribute(column, row); }

void SimFixture::TearDown() {
    // Uninstalled first, so the platform holds no pointer to a destroyed machine.
    platform::Install(nullptr);
    script_.reset();
    machine_.reset();
}

}  // namespace test
