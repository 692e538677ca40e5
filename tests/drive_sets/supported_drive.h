// The drive both drive-set tests run: a supported ZORVALE drive (compact
// record, error-code suffix "L8") with passing SMART data, taking the named
// set of behaviours.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/drive/drive_behaviour.h"
#include "sim/pc/machine.h"

namespace drive_sets {

constexpr uint32_t kSectors = 2000000;
constexpr uint32_t kOuterSector = 150000;  // read by the QUICK TEST's first scan
// Read only by the COMPREHENSIVE TEST: between the QUICK TEST's two areas
// and outside its random reads of this drive.
constexpr uint32_t kMiddleSectors[] = {1000000, 1100000, 1200000};

inline sim::DriveConfig SupportedDrive(const std::string& set, std::vector<uint32_t> badSectors) {
    sim::DriveConfig drive;
    drive.model = "ZORVALE KRL6080AVEG";
    drive.serial = "        ZV80A1234567";
    drive.firmware = "KR6.20A";
    drive.sectors = kSectors;
    drive.badSectors = std::move(badSectors);
    drive.smart.attributes = {{1, 0x0B, 100, 98}, {5, 0x33, 100, 100}, {9, 0x32, 99, 99}};
    drive.smart.thresholds = {{1, 16}, {5, 36}, {9, 0}};
    EXPECT_TRUE(sim::BehaviourFromName(set, &drive.behaviour)) << set;
    return drive;
}

}  // namespace drive_sets
