// A simulated PC that keeps a picture of the screen at every pause and at
// every wait for a key, so that tests can check animations step by step and
// dialogs after every key.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"
#include "support/screen_picture.h"

namespace test {

class RecordingMachine : public sim::Machine {
public:
    using sim::Machine::Machine;

    void DelayMs(uint32_t milliseconds) override;
    platform::KeyStroke KeyRead() override;
    bool KeyCheck(platform::KeyStroke* next) override;
    void* Allocate(size_t bytes) override;

    std::vector<uint32_t> delays;      // every pause, in order
    std::vector<Screen> atDelays;      // the screen as each pause began
    std::vector<Screen> atKeyReads;    // the screen as each key read began
    int keyChecks = 0;
    int failAllocations = 0;           // the next this many allocations fail
};

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    // A fresh machine with a blank screen in light gray on black; a table's
    // rows call it again, each to start anew.
    virtual void Start();
    void TearDown() override;

    RecordingMachine& Boot(const sim::MachineConfig& config = sim::MachineConfig());
    // Keys handed over one by one whenever the program waits for a key.
    void Keys(const std::string& script);
    // Keys already in the keyboard buffer, as if typed before the call.
    void TypeAhead(const std::string& names);

    RecordingMachine& machine() { return *machine_; }
    size_t KeysWaiting() { return machine_->GetKeyboard().Size(); }

    // Fills the screen with a pattern of characters and attributes that no
    // drawing operation produces, so that any cell changed shows.
    void PaintPattern();

private:
    std::unique_ptr<RecordingMachine> machine_;
    std::unique_ptr<sim::KeyScript> script_;
};

}  // namespace test
