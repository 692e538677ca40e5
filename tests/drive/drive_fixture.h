// A fresh application object on a scripted drive (fake_drive.h) per test,
// with its transfer buffers and four zero-filled drive records.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "fake_drive.h"

namespace test {

class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Install(&machine);
        app = std::make_unique<CTalq>();
        ASSERT_TRUE(app->AllocateBuffers(65536, 32768));
        records.fill(DriveRecord{});
        app->records = records.data();
    }
    void TearDown() override {
        app.reset();  // gives its memory back to the machine while it is installed
        platform::Install(nullptr);
    }

    // Commands of one opcode, in the order sent.
    std::vector<IssuedCommand> Sent(uint8_t opcode) const {
        std::vector<IssuedCommand> found;
        for (const IssuedCommand& c : machine.commands) {
            if (c.command == opcode) found.push_back(c);
        }
        return found;
    }

    FakeDriveMachine machine;
    std::unique_ptr<CTalq> app;
    std::array<DriveRecord, 4> records{};
};

// A whole sector (or several) of zeros with some bytes set.
inline std::vector<uint8_t> Sectors(int count, std::initializer_list<std::pair<int, uint8_t>> bytes) {
    std::vector<uint8_t> data(static_cast<size_t>(count) * 512, 0);
    for (const auto& [offset, value] : bytes) data.at(static_cast<size_t>(offset)) = value;
    return data;
}

}  // namespace test
