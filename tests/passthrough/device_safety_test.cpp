// The refusals before anything is sent, against a small sysfs and procfs of
// the test's own: one machine with a second disk sdb (sg2) that has one
// partition sdb1, a CD drive on sg3 and /dev/null.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "passthrough/device_safety.h"
#include "passthrough/opened_device.h"

namespace passthrough {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway sysfs and procfs tree in the temporary directory and passes its roots to
// CheckDeviceSafe, so the verdict rests on files the test wrote. Each refusal case starts from a
// fresh tree in which sdb is acceptable, alters the tree or picks another node, and expects the
// exact reason text. The names returned for an accepted disk go to DiskClaims, which detects one
// disk given under two paths. The last test leaves the fake tree and asks about the running
// machine's own root disk.
constexpr const char* kRootMount = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n";
// Bits 0 to 40 are set, which includes CAP_SYS_RAWIO, bit 17. Without it the disk would not be
// accepted, as the last refusal case shows with an empty mask.
constexpr const char* kAllCaps = "CapEff:\t000001ffffffffff\n";

// Owns one directory tree, built by the constructor and deleted by the destructor. Test cases
// adjust it afterwards through Write, Link, Dir and AddHolder.
class FakeSystem {
public:
    FakeSystem() {
        // The process id separates test programs running at the same time, the counter separates
        // instances within one. The remove_all below clears what an earlier process with the same
        // id may have left.
        root_ = fs::temp_directory_path() / ("talq-safety-" + std::to_string(getpid()) + "-" +
                                             std::to_string(counter_++));
        fs::remove_all(root_);
        AddScsiDevice("0:0:0:0", "0", "sdb", "8:16", "sg2", "21:2");
        // Must follow the call that adds sdb, because the partition's files are written through
        // the sys/class/block/sdb link made there. In the other order a real folder would take
        // that name and creating the link would then fail.
        AddPartition("sdb", "sdb1", "8:17");
        // SCSI type 5 with empty disk names: this device gets a generic node but no block device.
        AddScsiDevice("1:0:0:0", "5", "", "", "sg3", "21:3");
        Dir("sys/devices/virtual/mem/null");
        Write("sys/devices/virtual/mem/null/uevent", "DEVNAME=null\n");
        // The target sys/class/mem is never created, so the link dangles; its last component, the
        // subsystem's name, can still be read.
        Link("sys/devices/virtual/mem/null/subsystem", "../../../../class/mem");
        Link("sys/dev/char/1:3", "../../devices/virtual/mem/null");
        Write("proc/self/mountinfo", kRootMount);
        Write("proc/self/status", std::string("Name:\ttalq\n") + kAllCaps);
        Write("proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n");
    }
    ~FakeSystem() { fs::remove_all(root_); }

    SystemRoots Roots() const { return {(root_ / "sys").string(), (root_ / "proc").string()}; }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        // Replaces the whole file, so a case that changes mountinfo or swaps has to write again
        // every line it wants to keep.
        std::ofstream(root_ / file) << text;
    }
    void Link(const std::string& link, const std::string& target) {
        fs::create_directories((root_ / link).parent_path());
        // The target is stored as given and resolves from the folder holding the link: from
        // sys/dev/char, "../../devices" is sys/devices.
        fs::create_directory_symlink(target, root_ / link);
    }
    void Dir(const std::string& folder) { fs::create_directories(root_ / folder); }
    // dm-0 on top of sdb1.
    void AddHolder() {
        // sdb1 is itself a link, so the holder lands in the partition's folder below the disk.
        Dir("sys/class/block/sdb1/holders/dm-0");
        Write("sys/class/block/dm-0/dev", "254:0\n");
        // An empty holders folder ends the chain: nothing is stacked on dm-0.
        Dir("sys/class/block/dm-0/holders");
    }

private:
    // The generic and block nodes both live in one device folder and link back to it, which is how
    // either leads to the other: 21:2 and 8:16 both resolve below host/0:0:0:0. The links under
    // sys/dev are the entry points for a caller that knows only a device number.
    void AddScsiDevice(const std::string& address, const std::string& type,
                       const std::string& disk, const std::string& diskNumber,
                       const std::string& generic, const std::string& genericNumber) {
        const std::string device = "sys/devices/host/" + address;
        Write(device + "/type", type + "\n");
        const std::string sg = device + "/scsi_generic/" + generic;
        Write(sg + "/uevent", "MAJOR=21\nDEVNAME=" + generic + "\n");
        Link(sg + "/subsystem", "../../../../../class/scsi_generic");
        Link(sg + "/device", "../../../" + address);
        Link("sys/dev/char/" + genericNumber, "../../devices/host/" + address + "/scsi_generic/" + generic);
        if (disk.empty()) return;
        const std::string block = device + "/block/" + disk;
        Write(block + "/uevent", "DEVNAME=" + disk + "\n");
        Write(block + "/dev", diskNumber + "\n");
        Dir(block + "/holders");
        Link(block + "/device", "../../../" + address);
        Link("sys/dev/block/" + diskNumber, "../../devices/host/" + address + "/block/" + disk);
        Link("sys/class/block/" + disk, "../../devices/host/" + address + "/block/" + disk);
    }
    // The link targets contain the address 0:0:0:0, so this works only for a disk added under that
    // address.
    void AddPartition(const std::string& disk, const std::string& name, const std::string& number) {
        const std::string folder = "sys/class/block/" + disk + "/" + name;
        // The presence of this file is what marks a block device as a partition.
        Write(folder + "/partition", "1\n");
        Write(folder + "/dev", number + "\n");
        Write(folder + "/uevent", "DEVNAME=" + name + "\n");
        Dir(folder + "/holders");
        Link("sys/class/block/" + name, "../../devices/host/0:0:0:0/block/" + disk + "/" + name);
        Link("sys/dev/block/" + number, "../../devices/host/0:0:0:0/block/" + disk + "/" + name);
    }

    fs::path root_;
    static inline int counter_ = 0;
};

// The fields are character device, block device, major and minor number. With both flags false the
// node is a plain file.
const DeviceNode kSg2{true, false, 21, 2};
const DeviceNode kSdb{false, true, 8, 16};

TEST(DeviceSafety, AnUnusedDiskIsAcceptedByEitherNodeAndNamedBoth) {
    FakeSystem system;
    for (const DeviceNode& node : {kSg2, kSdb}) {
        DiskNames names;
        std::string reason;
        EXPECT_TRUE(CheckDeviceSafe(node, system.Roots(), &names, &reason)) << reason;
        EXPECT_EQ(names.disk, "sdb");
        EXPECT_EQ(names.generic, "sg2");
        EXPECT_EQ(names.number, "8:16");
    }
}

// The generic node and the block device of one disk are one disk to the
// run: the second name is refused, naming the first; another disk is not.
TEST(DeviceSafety, ADiskNamedTwiceIsRefusedUnderItsSecondName) {
    FakeSystem system;
    DiskClaims claims;
    const auto claim = [&](const DeviceNode& node, const std::string& path) {
        DiskNames names;
        std::string reason;
        EXPECT_TRUE(CheckDeviceSafe(node, system.Roots(), &names, &reason)) << reason;
        // An empty string means the claim was accepted; otherwise it is the refusal text.
        return claims.Claim(names, path);
    };
    EXPECT_EQ(claim(kSg2, "/dev/sg2"), "");
    EXPECT_EQ(claim(kSdb, "/dev/sdb"),
              "refused: the same disk (sdb) as /dev/sg2, named before; name each disk once");
    EXPECT_NE(claim(kSg2, "/dev/sg2"), "") << "one name given twice";
    // These names exist nowhere in the tree: Claim compares only the names it is given.
    EXPECT_EQ(claims.Claim({"sdc", "sg4", "8:32"}, "/dev/sdc"), "");
}

// One row of the table. arrange runs on a freshly built tree and may be null when the node alone
// is the reason; reason must match the whole message.
struct RefusalCase {
    const char* name;
    DeviceNode node;
    std::function<void(FakeSystem&)> arrange;
    const char* reason;
};

const RefusalCase kRefusals[] = {
    {"a partition of the disk is mounted", kSg2,
     [](FakeSystem& s) {
         // In a mountinfo line the third field is the device number, the fifth the mount point,
         // and the source follows the file system type after the dash. Here 8:17 is sdb1. The root
         // line is kept, so root stays on 8:2, outside this disk.
         s.Write("proc/self/mountinfo",
                 std::string(kRootMount) + "40 22 8:17 / /media/old rw - ext2 /dev/sdb1 rw\n");
     },
     "refused: /dev/sdb1 on it is mounted on /media/old"},
    {"the whole disk is mounted, found by its device number", kSdb,
     [](FakeSystem& s) {
         // The by-label path matches no name in the tree, so only 8:16 ties this mount to sdb. The
         // message still shows the source as mountinfo gives it.
         s.Write("proc/self/mountinfo",
                 std::string(kRootMount) + "41 22 8:16 / /mnt rw - vfat /dev/disk/by-label/X rw\n");
     },
     "refused: /dev/disk/by-label/X on it is mounted on /mnt"},
    {"a file system with an anonymous device number, found by its source", kSg2,
     [](FakeSystem& s) {
         // 0:33 belongs to no block device in the tree, so here the source /dev/sdb1 has to
         // identify the disk.
         s.Write("proc/self/mountinfo",
                 std::string(kRootMount) + "42 22 0:33 / /data rw - btrfs /dev/sdb1 rw\n");
     },
     "refused: /dev/sdb1 on it is mounted on /data"},
    {"the root file system lives on the disk", kSg2,
     [](FakeSystem& s) { s.Write("proc/self/mountinfo", "22 1 8:17 / / rw - ext4 /dev/sdb1 rw\n"); },
     "refused: it holds the root file system (/dev/sdb1)"},
    {"the root file system lives on a device-mapper volume on the disk", kSg2,
     [](FakeSystem& s) {
         // The path to root runs from sdb over sdb1 and its holder dm-0 to number 254:0. The root
         // reason takes precedence over the "in use by dm-0" one that the same holder gives when
         // it is not mounted.
         s.AddHolder();
         s.Write("proc/self/mountinfo", "22 1 254:0 / / rw - ext4 /dev/mapper/vg-root rw\n");
     },
     "refused: it holds the root file system (/dev/mapper/vg-root)"},
    {"an unmounted device-mapper volume sits on the disk", kSg2,
     [](FakeSystem& s) { s.AddHolder(); },
     "refused: it is in use by dm-0 (device mapper, RAID or encryption)"},
    {"a partition is in use as swap", kSg2,
     [](FakeSystem& s) {
         s.Write("proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n/dev/sdb1  partition\t1024\t0\t-2\n");
     },
     "refused: /dev/sdb1 on it is in use as swap"},
    {"a partition node instead of the disk", {false, true, 8, 17}, nullptr,
     "refused: a partition, not a whole disk"},
    {"a CD drive's generic node", {true, false, 21, 3}, nullptr,
     "refused: not a disk (SCSI device type 5)"},
    {"a character device that is not SCSI generic", {true, false, 1, 3}, nullptr,
     "refused: not a disk (a character device that is not SCSI generic)"},
    {"a plain file", {false, false, 0, 0}, nullptr, "refused: not a device file"},
    {"a run without CAP_SYS_RAWIO", kSg2,
     [](FakeSystem& s) { s.Write("proc/self/status", "CapEff:\t0000000000000000\n"); },
     "refused: sending ATA commands needs root (the CAP_SYS_RAWIO capability)"},
};

TEST(DeviceSafety, EachUnsafeDeviceIsRefusedWithItsReason) {
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        if (c.arrange) c.arrange(system);
        DiskNames names;
        std::string reason;
        EXPECT_FALSE(CheckDeviceSafe(c.node, system.Roots(), &names, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(DeviceSafety, ThisMachinesRootDiskIsRefused) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    std::string number;
    while (std::getline(mountinfo, line)) {
        char id[32], parent[32], dev[32], root[256], point[256];
        // Each width is one less than its buffer, leaving room for the terminating null.
        if (std::sscanf(line.c_str(), "%31s %31s %31s %255s %255s", id, parent, dev, root, point) == 5 &&
            std::string(point) == "/") {
            // The loop does not stop at the first match: a later mount on / covers an earlier one,
            // so the last one counts.
            number = dev;
        }
    }
    unsigned major = 0, minor = 0;
    // Major 0 is an anonymous number, as overlay or btrfs mounts have, with no disk behind it. If
    // no root line was found, number is empty, the scan fails and the test is skipped too.
    if (std::sscanf(number.c_str(), "%u:%u", &major, &minor) != 2 || major == 0 ||
        !fs::exists("/sys/dev/block/" + number)) {
        GTEST_SKIP() << "the root file system is not on a block device here";
    }
    // The whole disk, when the root file system is on a partition.
    const fs::path folder = fs::canonical("/sys/dev/block/" + number);
    if (fs::exists(folder / "partition")) {
        std::ifstream(folder.parent_path() / "dev") >> number;
        std::sscanf(number.c_str(), "%u:%u", &major, &minor);
    }
    DiskNames names;
    std::string reason;
    EXPECT_FALSE(CheckDeviceSafe({false, true, major, minor}, SystemRoots{}, &names, &reason));
    // Only the phrase is compared, since the device name differs between machines. In an
    // unprivileged run this also requires the root file system to be reported ahead of the missing
    // capability.
    EXPECT_NE(reason.find("root file system"), std::string::npos) << reason;
}

}  // namespace
}  // namespace passthrough
