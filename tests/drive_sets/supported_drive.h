// The drive both drive-set tests run: the bench's supported ZORVALE drive
// (compact record, error-code suffix "L8"), taking the named set of
// behaviours; and the bench the runs go on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/drive/drive_behaviour.h"
#include "support/bench.h"
#include "support/sim_fixture.h"

namespace drive_sets {

using test::kMiddleSectors;
using test::kOuterSector;

inline sim::DriveConfig SupportedDrive(const std::string& set, std::vector<uint32_t> badSectors) {
    sim::DriveConfig drive = test::SupportedDrive();
    drive.badSectors = std::move(badSectors);
    EXPECT_TRUE(sim::BehaviourFromName(set, &drive.behaviour)) << set;
    return drive;
}

// A fresh machine and program per run: the program's tables live in the
// machine's memory.
class DriveSetRun : public test::SimFixture {};

}  // namespace drive_sets
