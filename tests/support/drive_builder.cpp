/*
 * Builds drive and machine descriptions by value, each drive starting from SupportedDrive, so a
 * test can change its own copy freely.
 */
#include "support/drive_builder.h"

#include <utility>

namespace test {

sim::DriveConfig SupportedDrive(int position, uint32_t sectors) {
    sim::DriveConfig drive;
    drive.position = position;
    drive.model = "ZORVALE KRL6080AVEG";
    drive.serial = "        ZV80A1234567";
    drive.firmware = "KR6.20A";
    drive.sectors = sectors;
    // Each row's last two numbers lie above the threshold of the same id, as 100 and 98 against 16
    // for id 1.
    drive.smart.attributes = {{1, 0x0B, 100, 98}, {5, 0x33, 100, 100}, {9, 0x32, 99, 99}};
    drive.smart.thresholds = {{1, 16}, {5, 36}, {9, 0}};
    return drive;
}

sim::DriveConfig DriveOfModel(const std::string& model, int position, uint8_t variantByte) {
    sim::DriveConfig drive = SupportedDrive(position);
    drive.model = model;
    drive.variantByte = variantByte;
    return drive;
}

sim::MachineConfig MachineWith(std::vector<sim::DriveConfig> drives) {
    sim::MachineConfig config;
    config.drives = std::move(drives);
    return config;
}

}  // namespace test
