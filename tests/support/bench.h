// The bench the drive-service and engine tests run on: a fresh simulated PC
// per test, or per table row (Boot again), with the drives the test
// describes and the machine's log of what the system sent them, keys typed
// ahead or served by a script, and an application object with its transfer
// buffers and the drive records as the flows allocate them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "sim/drive/ata_drive.h"
#include "support/bench_machine.h"
#include "support/drive_builder.h"
#include "sim/pc/key_script.h"
#include "support/key_input.h"

namespace test {

class Bench : public ::testing::Test {
protected:
    // Without a Boot of its own a test runs on a supported drive at position 0.
    void SetUp() override { Boot(MachineWith({SupportedDrive(0)})); }
    void TearDown() override { Discard(); }

    // Drops the machine before and starts `config` with a new application.
    void Boot(const sim::MachineConfig& config) {
        Discard();
        machine = std::make_unique<TracingMachine>(config);
        platform::Install(machine.get());
        app = std::make_unique<CTalq>();
        ASSERT_TRUE(app->AllocateBuffers(65536, 32768));
        ASSERT_TRUE(app->AllocateDriveRecords());
        records = app->records;
    }
    void Boot(const sim::DriveConfig& drive) { Boot(MachineWith({drive})); }
    void Discard() {
        app.reset();  // gives its memory back while its machine is installed
        records = nullptr;
        platform::Install(nullptr);
        script.reset();
        machine.reset();
    }

    // Keys in the keyboard buffer, typed before the system looks.
    void TypeAhead(const std::string& names) { PushKeys(*machine, names); }
    // Keys handed over whenever the system waits for one ("Enter +500:F10").
    void Keys(const std::string& names) { AttachKeyScript(*machine, names, &script); }
    bool KeysLeft() { return !machine->GetKeyboard().Empty(); }

    // The simulated channels saw the host keep to the register protocol.
    void ExpectNoProtocolViolations() {
        const std::vector<std::string> violations = machine->ProtocolViolations();
        EXPECT_TRUE(violations.empty()) << violations.front();
    }

    std::vector<SentCommand> Sent(uint8_t opcode) const { return machine->Sent(opcode); }
    sim::AtaDrive& DriveAt(int position) { return *machine->DriveAt(position); }

    std::unique_ptr<TracingMachine> machine;
    std::unique_ptr<sim::KeyScript> script;
    std::unique_ptr<CTalq> app;
    DriveRecord* records = nullptr;
};

}  // namespace test
