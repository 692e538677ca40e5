// The checks made before anything is sent to a device: it must be a whole
// disk that nothing on this machine uses (no mounted file system on it or
// on a partition, not the root file system's disk, not held by the device
// mapper, RAID or swap), and the process must have the privilege SG_IO
// needs for ATA commands.  The kernel's own views are read from sysfs and
// procfs below the given roots, so tests can give their own.
#pragma once

#include <string>

namespace passthrough {

struct SystemRoots {
    std::string sys = "/sys";
    std::string proc = "/proc";
};

// The device file as stat() sees it.
struct DeviceNode {
    bool character = false;
    bool block = false;
    unsigned major = 0;
    unsigned minor = 0;
};

// The disk behind a device file.
struct DiskNames {
    std::string disk;     // block device name, "sdb"
    std::string generic;  // SCSI generic name, "sg2"; empty without the sg module
    std::string number;   // the block device's number, "8:16"
};

// False with the reason when `path` cannot be looked at.
bool StatDeviceNode(const std::string& path, DeviceNode* node, std::string* reason);

// True when the device may be tested; otherwise false with a one-line
// reason, "refused: ...".
bool CheckDeviceSafe(const DeviceNode& node, const SystemRoots& roots, DiskNames* names,
                     std::string* reason);

}  // namespace passthrough
