// The disks of the running system as sysfs describes them, read without
// sending anything to a drive: the kernel filled these files when it found
// the disks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace live {

enum class Transport {
    Ata,     // behind libata (PATA, SATA, AHCI): takes ATA PASS-THROUGH
    Usb,     // a USB mass-storage device: a stick, or a bridge that may or may not
    Scsi,    // another SCSI host (SAS, virtual controllers)
    Nvme,
    Virtio,
    MemoryCard,
    Cd,
    Floppy,
    Other,
};

struct Partition {
    uint64_t start = 0;  // in 512-byte sectors, as sysfs gives them
    uint64_t size = 0;
};

struct Disk {
    std::string name;        // sda, sr0, nvme0n1
    std::string devicePath;  // the device's place in /sys/devices: controller, port, target
    Transport transport = Transport::Other;
    std::string model;       // vendor and product as the kernel knows them
    std::string serial;      // the unit serial number page, when the kernel read it
    uint64_t sectors = 0;
    std::vector<Partition> partitions;
};

// Every block device below `sysRoot` (normally "/sys") that can hold data,
// in controller and port order; loop, RAM and device-mapper devices are not
// disks and are skipped.
std::vector<Disk> SurveyDisks(const std::string& sysRoot);

// "ATA", "USB", ... for the screen.
const char* TransportName(Transport transport);

// True when `a` comes before `b` in controller and port order: the paths are
// compared with their numbers as numbers (ata2 before ata10).
bool ComesBefore(const std::string& a, const std::string& b);

}  // namespace live
