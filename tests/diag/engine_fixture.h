// The bench with one drive, prepared as the interactive flow prepares a
// drive for its QUICK TEST, so that tests can check which sectors the tests
// read, sought or rewrote.
#pragma once

#include <string>
#include <vector>

#include "app/talq.h"
#include "support/bench.h"

namespace test {

// A supported drive of family 3160 (its post-SMART check reads the tables
// and the error lists) with SMART data that passes.
sim::DriveConfig HealthyDrive(uint32_t sectors, int position = 0);

class EngineFixture : public Bench {
protected:
    void SetUp() override {}

    // Boots a fresh machine with `drive` (dropping the one before, so each
    // row of a table starts anew), prepares the application object as the
    // interactive flow does before a QUICK TEST (buffers, records with the
    // drive's texts, the drive identified) and attaches `keys` if given, so
    // that a timed key "+N:KEY" counts from the end of the preparation.
    void Start(const sim::DriveConfig& drive, const std::string& keys = "") {
        Start(drive, {}, keys);
    }
    // As Start, with `others` on the machine too (a neighbour on the drive's
    // channel takes any command sent with the wrong device bit).
    void Start(const sim::DriveConfig& drive, const std::vector<sim::DriveConfig>& others,
               const std::string& keys = "");
    // Another test of the same drive in the same run: the record is prepared
    // again (times, bad-block count) but keeps its log count.
    void PrepareNextQuickTest();

    DriveRecord& Record() { return records[position]; }
    sim::AtaDrive& Drive();

    // Columns `first`..`last` of `row` that carry the painted-cell attribute.
    std::string PaintedCells(int row, int first = 15, int last = 65);

    int position = 0;
};

}  // namespace test
