/*
 * Decides from sysfs and procfs whether a device may be tested, without opening it. StatDeviceNode
 * turns a path into device numbers; CheckDeviceSafe finds their sysfs folder, names the disk,
 * collects its partitions and holders, and looks for these among the mounts and swap areas. The
 * helpers that judge return a reason, or an empty string for no objection, and the first reason
 * found is the one reported.
 */
#include "passthrough/device_safety.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace passthrough {
namespace {

namespace fs = std::filesystem;

constexpr int kScsiTypeDisk = 0;  // SCSI peripheral device type: direct-access block device
constexpr int kCapSysRawio = 17;  // the capability SG_IO asks of ATA PASS-THROUGH

// A file that cannot be opened gives an empty string, which callers take as "no such attribute".
std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The DEVNAME of a sysfs device folder's uevent.
std::string DevName(const fs::path& folder) {
    std::ifstream in(folder / "uevent");
    std::string line;
    while (std::getline(in, line)) {
        // 8 is the length of "DEVNAME=": the line "DEVNAME=sdb" gives "sdb".
        if (line.rfind("DEVNAME=", 0) == 0) return line.substr(8);
    }
    return {};
}

// Takes whichever entry is listed first. With `error` passed in, a missing folder counts as an
// empty one and does not throw.
std::string FirstEntry(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        return entry.path().filename().string();
    }
    return {};
}

// The form in which sysfs names the entries of dev/block and dev/char, such as "8:16".
std::string NodeKey(const DeviceNode& node) {
    return std::to_string(node.major) + ":" + std::to_string(node.minor);
}

// What uses the disk: its own name and those of its partitions, with their
// device numbers, and every holder above them (device mapper, RAID).
struct DiskUsers {
    std::set<std::string> names;
    std::set<std::string> numbers;
    std::vector<std::string> holders;
};

// Climbs through the layers stacked on a disk or partition, for example from sda2 to dm-0 and on
// to dm-1.
void AddHolders(const fs::path& classBlock, const std::string& name, DiskUsers* users) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(classBlock / name / "holders", error)) {
        const std::string holder = entry.path().filename().string();
        // A holder can be reached twice, as a RAID over two partitions of one disk; it is listed
        // and followed only the first time.
        if (!users->names.insert(holder).second) continue;
        users->holders.push_back(holder);
        users->numbers.insert(ReadLine(classBlock / holder / "dev"));
        AddHolders(classBlock, holder, users);
    }
}

DiskUsers UsersOf(const SystemRoots& roots, const std::string& disk) {
    const fs::path classBlock = fs::path(roots.sys) / "class" / "block";
    DiskUsers users;
    std::vector<std::string> members = {disk};
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(classBlock / disk, error)) {
        // A partition's folder has a `partition` file; other subfolders of the disk, such as
        // queue, have none and are passed over.
        if (fs::exists(entry.path() / "partition")) members.push_back(entry.path().filename().string());
    }
    for (const auto& member : members) {
        users.names.insert(member);
        users.numbers.insert(ReadLine(classBlock / member / "dev"));
    }
    for (const auto& member : members) AddHolders(classBlock, member, &users);
    return users;
}

struct Mount {
    std::string number;  // major:minor
    std::string point;
    std::string source;
};

std::vector<Mount> ReadMounts(const SystemRoots& roots) {
    std::vector<Mount> mounts;
    std::ifstream in(fs::path(roots.proc) / "self" / "mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, root, field;
        Mount mount;
        fields >> id >> parent >> mount.number >> root >> mount.point;
        // The number of optional fields varies, so they are skipped up to the lone "-". From "36
        // 35 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw" come 8:1, /mnt and /dev/sda1.
        while (fields >> field && field != "-") {}
        std::string type;
        fields >> type >> mount.source;
        mounts.push_back(mount);
    }
    return mounts;
}

// Either match is enough. The number finds a mount whose source goes by another name, such as
// /dev/root; the name finds file systems such as btrfs, whose mounts show a number that belongs to
// no block device.
bool Uses(const DiskUsers& users, const Mount& mount) {
    if (users.numbers.count(mount.number)) return true;
    return mount.source.rfind("/dev/", 0) == 0 &&
           users.names.count(fs::path(mount.source).filename().string());
}

// The root file system gets a pass of its own, so that it is the reason given even when another
// mount of the disk is listed earlier. Holders come last and catch a disk whose upper layer is
// neither mounted nor used as swap.
std::string InUseReason(const SystemRoots& roots, const DiskUsers& users) {
    const std::vector<Mount> mounts = ReadMounts(roots);
    for (const auto& mount : mounts) {
        if (mount.point == "/" && Uses(users, mount)) {
            return "it holds the root file system (" + mount.source + ")";
        }
    }
    for (const auto& mount : mounts) {
        if (Uses(users, mount)) return mount.source + " on it is mounted on " + mount.point;
    }
    std::ifstream swaps(fs::path(roots.proc) / "swaps");
    std::string line;
    while (std::getline(swaps, line)) {
        const std::string file = line.substr(0, line.find_first_of(" \t"));
        // The heading line of the swaps table fails the "/dev/" test and so needs no skipping.
        if (file.rfind("/dev/", 0) == 0 && users.names.count(fs::path(file).filename().string())) {
            return file + " on it is in use as swap";
        }
    }
    if (!users.holders.empty()) {
        return "it is in use by " + users.holders.front() + " (device mapper, RAID or encryption)";
    }
    return {};
}

bool HasRawIo(const SystemRoots& roots) {
    std::ifstream in(fs::path(roots.proc) / "self" / "status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        // 7 is the length of "CapEff:"; strtoull skips the tab after it and reads hexadecimal. A
        // mask of 0000000000020000 has just bit 17 set, which the shift brings down to 1.
        const unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
        return (caps >> kCapSysRawio) & 1u;
    }
    // Without a CapEff line the capability counts as missing.
    return false;
}

// The device's sysfs folder, or why there is none to test.
std::string FindDevice(const DeviceNode& node, const SystemRoots& roots, fs::path* folder) {
    if (!node.character && !node.block) return "not a device file";
    *folder = fs::path(roots.sys) / "dev" / (node.character ? "char" : "block") / NodeKey(node);
    if (!fs::exists(*folder)) return "no such device in " + roots.sys;
    if (node.block && fs::exists(*folder / "partition")) return "a partition, not a whole disk";
    std::error_code error;
    // If the link cannot be read, its name is empty and the device is refused as well.
    if (node.character && fs::read_symlink(*folder / "subsystem", error).filename() != "scsi_generic") {
        return "not a disk (a character device that is not SCSI generic)";
    }
    return {};
}

// Fills both names from either node: /dev/sg1 leads to its disk through device/block, /dev/sdb to
// its generic node through device/scsi_generic. A name that is not found stays empty.
void NameDisk(const DeviceNode& node, const fs::path& folder, const SystemRoots& roots,
              DiskNames* names) {
    if (node.character) {
        names->generic = DevName(folder);
        names->disk = FirstEntry(folder / "device" / "block");
    } else {
        names->disk = DevName(folder);
        names->generic = FirstEntry(folder / "device" / "scsi_generic");
    }
    if (!names->disk.empty()) {
        names->number = ReadLine(fs::path(roots.sys) / "class" / "block" / names->disk / "dev");
    }
}

// The SCSI layer's device type: only a direct-access disk is tested.
std::string DiskTypeReason(const fs::path& folder, const DiskNames& names) {
    const std::string type = ReadLine(folder / "device" / "type");
    if (type.empty()) return "not a disk behind the SCSI layer (no SCSI device type)";
    if (std::strtol(type.c_str(), nullptr, 10) != kScsiTypeDisk) {
        return "not a disk (SCSI device type " + type + ")";
    }
    // CheckDeviceSafe skips the in-use tests when the disk has no name, so this refusal keeps such
    // a device from passing without them.
    if (names.disk.empty()) return "not a disk (no block device behind it)";
    return {};
}

}  // namespace

// stat follows symbolic links, so a name under /dev/disk/by-id gives the node behind it. An
// ordinary file also succeeds here, with both flags false, and is refused later by FindDevice.
bool StatDeviceNode(const std::string& path, DeviceNode* node, std::string* reason) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    node->character = S_ISCHR(info.st_mode);
    node->block = S_ISBLK(info.st_mode);
    node->major = major(info.st_rdev);
    node->minor = minor(info.st_rdev);
    return true;
}

// The in-use tests come before those for type and privilege, so a mounted disk is reported as such
// even to a caller without root. `names` may be filled although the result is false; `reason` is
// written only on a refusal.
bool CheckDeviceSafe(const DeviceNode& node, const SystemRoots& roots, DiskNames* names,
                     std::string* reason) {
    fs::path folder;
    std::string why = FindDevice(node, roots, &folder);
    if (why.empty()) {
        NameDisk(node, folder, roots, names);
        if (!names->disk.empty()) why = InUseReason(roots, UsersOf(roots, names->disk));
    }
    if (why.empty()) why = DiskTypeReason(folder, *names);
    if (why.empty() && !HasRawIo(roots)) {
        why = "sending ATA commands needs root (the CAP_SYS_RAWIO capability)";
    }
    if (why.empty()) return true;
    *reason = "refused: " + why;
    return false;
}

}  // namespace passthrough
