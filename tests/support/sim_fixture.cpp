#include "support/sim_fixture.h"

#include "platform/console.h"

namespace test {

sim::Machine& SimFixture::Boot(const sim::MachineConfig& config) {
    script_.reset();
    machine_ = std::make_unique<sim::Machine>(config);
    platform::Install(machine_.get());
    return *machine_;
}

void SimFixture::Keys(const std::string& script) {
    std::vector<sim::ScriptedKey> keys;
    std::string error;
    ASSERT_TRUE(sim::ParseKeyScript(script, &keys, &error)) << error;
    script_ = std::make_unique<sim::KeyScript>(std::move(keys));
    script_->Attach(*machine_);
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
    platform::Install(nullptr);
    script_.reset();
    machine_.reset();
}

}  // namespace test
