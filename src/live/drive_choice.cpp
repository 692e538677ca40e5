/*
 * Finds the boot medium, then fills the positions either from the names asked for or, when none
 * are given, with the ATA disks in survey order. The boot medium has to be settled first because
 * both ways refuse to place it. Disks that are not placed get a reason in `leftOut`, apart from
 * empty slots that nobody asked for. The result depends on the arguments alone, so main can call
 * again with a new survey while it waits for a stick.
 */
#include "live/drive_choice.h"

#include <algorithm>

namespace live {
namespace {

// Start and size must both match. Without a shape from the command line, no disk is taken for the
// boot medium.
bool IsBootMedium(const Disk& disk, const std::optional<BootMediumShape>& shape) {
    if (!shape || disk.partitions.empty()) return false;
    const Partition& first = disk.partitions.front();
    return first.start == shape->start && first.size == shape->size;
}

// Why a disk that is not the boot medium is not tested unless asked for.
std::string WhyNotByItself(const Disk& disk) {
    switch (disk.transport) {
    // An empty reason tells ChooseByThemselves that it may place the disk.
    case Transport::Ata: return "";
    case Transport::Usb:
        return "on USB: a stick, or a bridge that may not take ATA commands (name it in talq.drives= to test it)";
    case Transport::Scsi: return "a SCSI disk, not an ATA disk (name it in talq.drives= to test it)";
    case Transport::Nvme: return "an NVMe disk, not an ATA disk";
    case Transport::Virtio: return "a virtual disk, not an ATA disk";
    case Transport::MemoryCard: return "a memory card, not an ATA disk";
    case Transport::Cd: return "a CD/DVD drive, not a hard disk";
    case Transport::Floppy: return "a floppy drive, not a hard disk";
    case Transport::Other: break;
    }
    return "not an ATA disk";
}

// A disk with no sectors is an empty card reader slot or a drive without
// its medium: nothing to list.
bool IsEmptySlot(const Disk& disk) {
    // An ATA disk that reports no sectors is not an empty slot and can still be placed.
    return disk.sectors == 0 && disk.transport != Transport::Ata;
}

std::string WithoutDev(const std::string& name) {
    return name.rfind("/dev/", 0) == 0 ? name.substr(5) : name;
}

// A match by name on any disk wins over a match by serial number. "/dev/sda" and "sda" both pick
// sda. The pointer refers into `disks` and lasts no longer than that vector.
const Disk* FindAsked(const std::vector<Disk>& disks, const std::string& asked) {
    for (const Disk& disk : disks) {
        if (disk.name == WithoutDev(asked)) return &disk;
    }
    for (const Disk& disk : disks) {
        if (!disk.serial.empty() && disk.serial == asked) return &disk;
    }
    return nullptr;
}

void ChooseAsked(const std::vector<Disk>& disks, const std::vector<std::string>& asked, DriveChoice* choice) {
    std::vector<std::string> taken;
    for (size_t i = 0; i < asked.size(); ++i) {
        // With "sda,,sdb" the index still moves on, so sdb lands at position 2 and position 1
        // stays empty.
        if (asked[i].empty() && i < kPositions) continue;  // a position left empty on purpose
        const Disk* disk = FindAsked(disks, asked[i]);
        std::string what = "talq.drives=" + asked[i];
        // This test comes first because it keeps `i` within the array for the assignment in the
        // last branch.
        if (i >= kPositions) {
            choice->leftOut.push_back({what, "only four positions (0 to 3)"});
        } else if (!disk) {
            choice->leftOut.push_back({what, "no disk has this name or serial number"});
        } else if (choice->bootMedium && disk->name == choice->bootMedium->name) {
            choice->leftOut.push_back({what, "the medium TALQ started from"});
        } else if (std::find(taken.begin(), taken.end(), disk->name) != taken.end()) {
            choice->leftOut.push_back({what, "the disk is at an earlier position already"});
        } else {
            choice->positions[i] = *disk;
            taken.push_back(disk->name);
        }
    }
    // The second pass gives a reason for the disks that were not placed, so that the screen
    // accounts for them too. The boot medium is passed over because ChooseDrives has listed it
    // already.
    for (const Disk& disk : disks) {
        bool isBoot = choice->bootMedium && disk.name == choice->bootMedium->name;
        if (isBoot || IsEmptySlot(disk) || std::find(taken.begin(), taken.end(), disk.name) != taken.end()) {
            continue;
        }
        choice->leftOut.push_back({Describe(disk), "not named in talq.drives="});
    }
}

void ChooseByThemselves(const std::vector<Disk>& disks, DriveChoice* choice) {
    int next = 0;
    for (const Disk& disk : disks) {
        if (choice->bootMedium && disk.name == choice->bootMedium->name) continue;
        if (IsEmptySlot(disk)) continue;
        std::string why = WhyNotByItself(disk);
        if (!why.empty()) {
            choice->leftOut.push_back({Describe(disk), why});
        } else if (next >= kPositions) {
            choice->leftOut.push_back({Describe(disk), "only four positions (name it in talq.drives= to test it)"});
        } else {
            // `next` moves only when a disk is placed, so skipped disks leave no gaps between
            // positions.
            choice->positions[next++] = disk;
        }
    }
}

}  // namespace

DriveChoice ChooseDrives(const std::vector<Disk>& disks, const std::optional<BootMediumShape>& bootShape,
                         const std::vector<std::string>& asked) {
    DriveChoice choice;
    for (const Disk& disk : disks) {
        if (IsBootMedium(disk, bootShape)) {
            choice.bootMedium = disk;
            choice.leftOut.push_back({Describe(disk), "the medium TALQ started from"});
            // The first disk that fits is the boot medium; a later one with the same shape is
            // treated like any other disk.
            break;
        }
    }
    if (asked.empty()) ChooseByThemselves(disks, &choice);
    else ChooseAsked(disks, asked, &choice);
    return choice;
}

std::string Describe(const Disk& disk) {
    std::string text = disk.name + "  " + TransportName(disk.transport);
    if (!disk.model.empty()) text += "  " + disk.model;
    if (!disk.serial.empty()) text += "  " + disk.serial;
    // 2048 sectors of 512 bytes make one unit here: 131072 sectors show as "64 MB". From 10000
    // units on, the text changes to GB, so 20480000 sectors show as "10 GB". A size of 0 is not
    // shown.
    uint64_t megabytes = disk.sectors / 2048;
    if (megabytes >= 10000) text += "  " + std::to_string(megabytes / 1000) + " GB";
    else if (disk.sectors) text += "  " + std::to_string(megabytes) + " MB";
    return text;
}

}  // namespace live
