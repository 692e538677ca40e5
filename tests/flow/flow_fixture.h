// Scenarios of the interactive flow on a simulated PC: drives described as
// in a machine file, scripted keys, and pictures of the screen taken
// whenever the program waits for a key and whenever a drive is asked to
// identify itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"
#include "support/screen_picture.h"

namespace flow_test {

// A simulated PC that notes what the flow shows and does along the way.
class FlowMachine : public sim::Machine {
public:
    using sim::Machine::Machine;

    platform::KeyStroke KeyRead() override;
    void OutByte(uint16_t port, uint8_t value) override;

    // The screen each time the program began to wait for a key.
    std::vector<test::Screen> atKeyReads;
    // The position and the screen at every IDENTIFY DEVICE command.
    struct Identify {
        int position;
        test::Screen screen;
    };
    std::vector<Identify> identifies;
    // Called with the position at every IDENTIFY DEVICE command, after the
    // screen was noted (to type a key "while the drive answers").
    std::function<void(int position)> onIdentify;

private:
    uint8_t selectedDevice_[2] = {0, 0};
};

// A drive as a machine file describes it.
sim::DriveConfig Drive(int position, const std::string& model, const std::string& serial,
                       uint32_t sectors = 78165360);

class FlowTest : public ::testing::Test {
protected:
    void TearDown() override;

    FlowMachine& Boot(const sim::MachineConfig& config);
    FlowMachine& Boot(std::vector<sim::DriveConfig> drives);
    // Keys handed over whenever the program waits for one ("Space Enter Down").
    void Keys(const std::string& script);
    // Keys already waiting in the keyboard buffer.
    void TypeAhead(const std::string& names);

    // The interactive program as the entry routine runs it without arguments,
    // until it ends (its exit status) or waits for a key the script does not
    // have (kStillWaiting).
    static constexpr int kStillWaiting = -1;
    int RunProgram();
    // The keys that take the program past its title and disclaimer.
    static constexpr const char* kAgree = "Space Enter";

    // The buffers, the records and the identification pass alone, as the flow runs them.
    CTalq::DriveCounts Discover();

    FlowMachine& machine() { return *machine_; }
    CTalq& app() { return *app_; }
    // A new application object and machine, for one more run in the same test.
    void Reboot(const sim::MachineConfig& config) {
        app_.reset();
        Boot(config);
        app_ = std::make_unique<CTalq>();
    }
    // The last picture taken at a key wait (the screen the user is looking at).
    const test::Screen& Waiting() const;

    static std::string TextOn(const test::Screen& screen, int column, int row, int length);
    std::string Text(int column, int row, int length) const;
    uint8_t Attr(int column, int row) const;

private:
    std::unique_ptr<FlowMachine> machine_;
    std::unique_ptr<sim::KeyScript> script_;
    std::unique_ptr<CTalq> app_ = std::make_unique<CTalq>();
};

}  // namespace flow_test
