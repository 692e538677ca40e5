// Scenarios of the interactive flow on the bench: drives described as in a
// machine file, scripted keys, and pictures of the screen taken whenever the
// program reads a key and whenever a drive is asked to identify itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "support/bench.h"
#include "support/screen_picture.h"

namespace flow_test {

// A drive as a machine file describes it.
sim::DriveConfig Drive(int position, const std::string& model, const std::string& serial,
                       uint32_t sectors = 78165360);

class FlowTest : public test::Bench {
protected:
    FlowTest() : Bench({.appMemory = test::AppMemory::Left, .pictureScreens = true}) {}
    void SetUp() override {}
    void Booted() override;

    // The keys that take the program past its title and disclaimer.
    static constexpr const char* kAgree = "Space Enter";

    // The buffers, the records and the identification pass alone, as the flow runs them.
    CTalq::DriveCounts Discover();

    // The last picture taken at a key wait (the screen the user is looking at).
    const test::Screen& Waiting() const;
    static std::string TextOn(const test::Screen& screen, int column, int row, int length) {
        return screen.Text(column, row, length);
    }

    // The position and the screen at every IDENTIFY DEVICE command, as the
    // command starts.
    struct Identify {
        int position;
        test::Screen screen;
    };
    std::vector<Identify> identifies;
    // Called with the position at every IDENTIFY DEVICE command, after the
    // screen was noted (to type a key "while the drive answers").
    std::function<void(int position)> onIdentify;
};

}  // namespace flow_test
