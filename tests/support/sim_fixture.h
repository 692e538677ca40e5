// A fresh simulated PC per test, installed as the platform backend.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"

namespace test {

class SimFixture : public ::testing::Test {
protected:
    // Builds and installs a machine; call again to replace it.
    sim::Machine& Boot(const sim::MachineConfig& config = sim::MachineConfig());
    // Feeds keys as a script would ("Enter Down +500:F10").
    void Keys(const std::string& script);

    sim::Machine& machine() { return *machine_; }

    // The characters of row `row` from `column`, `length` cells, as text.
    std::string Text(int column, int row, int length);
    uint8_t Attr(int column, int row);

    void TearDown() override;

private:
    std::unique_ptr<sim::Machine> machine_;
    std::unique_ptr<sim::KeyScript> script_;
};

}  // namespace test
