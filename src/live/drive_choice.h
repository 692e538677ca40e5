// Which disks TALQ tests at its four positions, and why the others are left
// out: decided from what sysfs says, before anything is sent to a drive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "live/disk_survey.h"

namespace live {

constexpr int kPositions = 4;

struct LeftOut {
    std::string what;    // the disk ("sdb  QEMU HARDDISK") or the asked name
    std::string reason;  // why it is not tested
};

struct DriveChoice {
    std::optional<Disk> positions[kPositions];
    std::vector<LeftOut> leftOut;
    std::optional<Disk> bootMedium;  // the disk the image started from, when found
};

// What identifies the boot medium without reading it: the start and size of
// its first partition, which the image's partition table fixes.
struct BootMediumShape {
    uint64_t start = 0;
    uint64_t size = 0;
};

// The ATA disks in the order `disks` has them (controller and port order),
// the boot medium left out, the first four at positions 0 to 3.  With
// `asked` (the names or serial numbers of talq.drives=), position N takes
// the disk the Nth name picks, whatever its transport; a name that picks
// nothing or the boot medium leaves its position empty.
DriveChoice ChooseDrives(const std::vector<Disk>& disks, const std::optional<BootMediumShape>& bootShape,
                         const std::vector<std::string>& asked);

// "sda  ZORVALE KWD4160EG  ZV12345678AB  64 MB" for the screens.
std::string Describe(const Disk& disk);

}  // namespace live
