// The one test bench: a fresh simulated PC per test, or per table row (Boot
// again), with the drives the test describes, the machine's trace of what
// the system sent them, keys typed ahead or served by a script, pictures of
// the screen, and an application object.
//
// The area fixtures derive from it and add only their own helpers.  By
// default a test runs on a supported drive at position 0 and each Boot gives
// the application object its transfer buffers and the drive records, as the
// flows allocate them; a fixture that wants the machine's memory untouched
// (or the program to allocate it itself) asks for AppMemory::Left, and one
// that checks screens step by step asks for pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "sim/drive/ata_drive.h"
#include "sim/pc/key_script.h"
#include "support/bench_machine.h"
#include "support/drive_builder.h"
#include "support/screen_picture.h"

namespace test {

enum class AppMemory { Allocated, Left };

// What a fixture asks of every Boot.
struct BenchOptions {
    AppMemory appMemory = AppMemory::Allocated;
    bool pictureScreens = false;  // BenchMachine::pictureScreens
};

class Bench : public ::testing::Test {
protected:
    explicit Bench(BenchOptions options = {}) : options_(options) {}

    void SetUp() override { Boot(SupportedDrive(0)); }
    void TearDown() override { Discard(); }

    // Drops the machine before and starts `config` with a new application
    // object.
    BenchMachine& Boot(const sim::MachineConfig& config = sim::MachineConfig(),
                       const sim::MachineOptions& options = sim::MachineOptions());
    BenchMachine& Boot(const sim::DriveConfig& drive) { return Boot(MachineWith({drive})); }
    BenchMachine& Boot(std::vector<sim::DriveConfig> drives) { return Boot(MachineWith(std::move(drives))); }
    void Discard();
    // The transfer buffers and the drive records, as the flows allocate
    // them; Boot calls it unless the fixture asks for AppMemory::Left.
    bool AllocateAppMemory();
    // Called at the end of each Boot, for a fixture to watch the new machine.
    virtual void Booted() {}

    // Keys in the keyboard buffer, typed before the system looks.
    void TypeAhead(const std::string& names);
    // Keys handed over whenever the system waits for one ("Enter +500:F10").
    void Keys(const std::string& script);
    size_t KeysWaiting() { return machine->GetKeyboard().Size(); }

    // The program with these arguments (none: the interactive run) until it
    // ends (its exit status) or waits for a key the script lacks.
    static constexpr int kStillWaiting = -1;
    int RunProgram(const std::vector<std::string>& args = {});

    // The simulated channels saw the host keep to the register protocol.
    void ExpectNoProtocolViolations();

    std::vector<sim::TraceEntry> Sent(uint8_t opcode) const { return machine->Sent(opcode); }
    sim::AtaDrive& DriveAt(int position) { return *machine->DriveAt(position); }

    // The screen now (row and column 1-based).
    std::string Text(int column, int row, int length) const;
    uint8_t Attr(int column, int row) const;

    std::unique_ptr<BenchMachine> machine;
    std::unique_ptr<sim::KeyScript> script;
    std::unique_ptr<CTalq> app;
    DriveRecord* records = nullptr;  // with AppMemory::Allocated

private:
    BenchOptions options_;
};

}  // namespace test
