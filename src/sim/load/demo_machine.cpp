#include "sim/load/demo_machine.h"

namespace sim {

MachineConfig DemoMachine() {
    // No start time of its own: in a terminal it shows the host's.
    MachineConfig config;

    DriveConfig supported;
    supported.position = 0;
    supported.model = "ZORVALE KRL6080AVEG";
    supported.serial = "ZV80A1234567";
    supported.firmware = "KR6.20A";
    supported.sectors = 156301488;  // 80 GB
    supported.badSectors = {150000, 80000000};  // one in the outer area, one mid-disk
    supported.errorLists.list31 = {{0x03, 0x11, 0x00}};
    config.drives.push_back(supported);

    DriveConfig unsupported;
    unsupported.position = 1;
    unsupported.model = "ZORVALE KXA2040EG";
    unsupported.serial = "ZX40B7654321";
    unsupported.firmware = "KX2.01";
    unsupported.sectors = 78165360;  // 40 GB
    config.drives.push_back(unsupported);

    DriveConfig other;
    other.position = 2;
    other.model = "TORVIK TD120A";
    other.serial = "TV120-000042";
    other.firmware = "T1.05";
    other.sectors = 234441648;  // 120 GB
    config.drives.push_back(other);

    return config;
}

}  // namespace sim
