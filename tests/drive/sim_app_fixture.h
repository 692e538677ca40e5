// A fresh application object on a simulated PC per test, with its transfer
// buffers and four drive records.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "app/talq.h"
#include "support/sim_fixture.h"

namespace test {

class SimAppFixture : public SimFixture {
protected:
    // Boots `config`; every record starts zero-filled with `driveClass`.
    void StartApp(const sim::MachineConfig& config, uint8_t driveClass) {
        Boot(config);
        app = std::make_unique<CTalq>();
        ASSERT_TRUE(app->AllocateBuffers(65536, 32768));
        records.fill(DriveRecord{});
        for (DriveRecord& r : records) r.driveClass = driveClass;
        app->records = records.data();
    }
    void TearDown() override {
        app.reset();  // gives its memory back to the machine while it is installed
        SimFixture::TearDown();
    }
    // The simulated channels saw the host keep to the register protocol.
    void ExpectNoProtocolViolations() {
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_TRUE(machine().Channel(channel).Violations().empty())
                << machine().Channel(channel).Violations().front();
        }
    }

    std::unique_ptr<CTalq> app;
    std::array<DriveRecord, kDrivePositions> records{};
};

}  // namespace test
