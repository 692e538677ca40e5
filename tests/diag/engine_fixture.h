// A fresh simulated PC per test with one drive, an application object with
// its buffers and drive records, and a log of every command block the
// system sent (register values as written, in order), so that tests can
// check which sectors were read, sought or rewritten.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"

namespace test {

struct SentCommand {
    uint8_t channel;
    uint8_t features, sectorCount, lbaLow, lbaMid, lbaHigh, device, command;
    uint64_t timeNs;  // machine time of the command register write

    uint32_t Lba() const {
        return (static_cast<uint32_t>(device & 0x0F) << 24) | (lbaHigh << 16) | (lbaMid << 8) |
               lbaLow;
    }
    uint32_t Count() const { return sectorCount == 0 ? 256u : sectorCount; }
};

class TracingMachine : public sim::Machine {
public:
    using sim::Machine::Machine;
    void OutByte(uint16_t port, uint8_t value) override;

    std::vector<SentCommand> commands;
    // The first port writes after the log was last cleared (port, value).
    std::vector<std::pair<uint16_t, uint8_t>> firstWrites;
    // Called as each command register is written, before the drive sees it.
    std::function<void(const SentCommand&)> onCommand;

private:
    std::array<std::array<uint8_t, 8>, 2> latched_{};
};

// A supported drive of family 3160 (its post-SMART check reads the tables
// and the error lists) with SMART data that passes.
sim::DriveConfig HealthyDrive(uint32_t sectors, int position = 0);

class EngineFixture : public ::testing::Test {
protected:
    void TearDown() override { Discard(); }
    // The application object, then the machine it runs on.
    void Discard();

    // Boots a fresh machine with `drive` (dropping the one before, so each
    // row of a table starts anew), prepares the application object as the
    // interactive flow does before a QUICK TEST (buffers, records with the
    // drive's texts, the drive identified) and attaches `keys` if given, so
    // that a timed key "+N:KEY" counts from the end of the preparation.
    void Start(const sim::DriveConfig& drive, const std::string& keys = "");
    // Another test of the same drive in the same run: the record is prepared
    // again (times, bad-block count) but keeps its log count.
    void PrepareNextQuickTest();

    std::vector<SentCommand> Sent(uint8_t opcode) const;
    DriveRecord& Record() { return records[position]; }
    sim::AtaDrive& Drive();

    // Screen reading (row and column 1-based).
    std::string Text(int column, int row, int length);
    uint8_t Attr(int column, int row);
    // Columns `first`..`last` of `row` that carry the painted-cell attribute.
    std::string PaintedCells(int row, int first = 15, int last = 65);

    std::unique_ptr<TracingMachine> machine;
    std::unique_ptr<sim::KeyScript> script;
    std::unique_ptr<CTalq> app;
    std::array<DriveRecord, 4> records{};
    int position = 0;
};

}  // namespace test
