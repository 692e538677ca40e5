// The live image's choice of drives, from a sysfs tree made in a temporary
// folder the way the kernel lays it out for PIIX, AHCI and USB disks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "live/disk_survey.h"
#include "live/drive_choice.h"

namespace fs = std::filesystem;

namespace {

// One disk to lay out in the tree. The model is given whole here; Add and AddIdentifyModel decide
// how much of it each sysfs file shows.
struct FakeDisk {
    const char* name;
    const char* device;  // below /sys/devices
    const char* model;
    const char* serial;
    uint64_t firstPartitionStart = 0;  // none when 0
    uint64_t firstPartitionSize = 0;
};

// Owns one temporary sysfs tree for the length of a test: the constructor makes it, Add fills it
// disk by disk, and the destructor removes it with everything in it. SurveyDisks gets its path
// from Root and must run while the object lives.
class FakeSys {
public:
    FakeSys() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/talq-live-sys-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "block");
    }
    ~FakeSys() { fs::remove_all(root_); }

    void Add(const FakeDisk& disk) {
        fs::path block = root_ / "devices" / disk.device / "block" / disk.name;
        fs::create_directories(block);
        // The target is relative to the folder holding the link: from block/, ".." is the root, so
        // the link still resolves wherever the temporary folder lies.
        fs::create_directory_symlink(fs::path("..") / "devices" / disk.device / "block" / disk.name,
                                     root_ / "block" / disk.name);
        // Two levels up from <device>/block/sdc is the device folder itself. The vendor, model and
        // serial files written through this link therefore land there, and the link must exist
        // before them.
        fs::create_directory_symlink(fs::path("..") / "..", block / "device");
        // Counted in 512-byte sectors: 131072 of them are 64 MB, the size Describe is expected to
        // print.
        Write(block / "size", "131072\n");
        Write(block / "device" / "vendor", "ATA     \n");
        // Cut to the 16 characters of a SCSI model field: "ZORVALE KWD4160EG" has 17 and loses its
        // final G. Only the ATA Information page can bring it back.
        Write(block / "device" / "model", std::string(disk.model).substr(0, 16) + "\n");
        // The unit serial number page as the kernel keeps it: header, text.
        Write(block / "device" / "vpd_pg80", std::string("\0\x80\0\x14", 4) + disk.serial);
        // A start of 0 means no partition folder at all, which leaves such a disk nothing to match
        // against a boot medium's shape.
        if (disk.firstPartitionStart) {
            fs::path partition = block / (std::string(disk.name) + "1");
            fs::create_directories(partition);
            Write(partition / "partition", "1\n");
            Write(partition / "start", std::to_string(disk.firstPartitionStart) + "\n");
            Write(partition / "size", std::to_string(disk.firstPartitionSize) + "\n");
        }
    }
    // The ATA Information page with IDENTIFY data: the model whole.
    void AddIdentifyModel(const FakeDisk& disk) {
        // A 60-byte header, then the 512 bytes of IDENTIFY data.
        std::string page(60 + 512, '\0');
        std::string model = disk.model;
        // Padding to the full 40 characters also keeps model[i + 1] in range below.
        model.resize(40, ' ');
        // IDENTIFY strings hold the two characters of each 16-bit word swapped, so "ZORVALE " is
        // stored as "OZVRLA E". The model starts at word 27, which is byte 54 of the data.
        for (size_t i = 0; i < 40; i += 2) {
            page[60 + 54 + i] = model[i + 1];
            page[60 + 54 + i + 1] = model[i];
        }
        // Add must have run for this disk first, since it creates the device folder.
        Write(root_ / "devices" / disk.device / "vpd_pg89", page);
    }
    std::string Root() const { return root_.string(); }

private:
    // Creates no folders and reports no error: if the parent folder is missing, the file is simply
    // absent from the tree. Binary mode keeps the zero bytes of the pages as they are.
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path root_;
};


// Master and slave share ata1 and host0 and differ only in the target number. The slave has the
// earlier letter, sda, so sorting by name would put the two the wrong way round.
const FakeDisk kPiixMaster{"sdc", "pci0000:00/0000:00:01.1/ata1/host0/target0:0:0/0:0:0:0", "ZORVALE KWD4160EG",
                           "ZV1"};
const FakeDisk kPiixSlave{"sda", "pci0000:00/0000:00:01.1/ata1/host0/target0:0:1/0:0:1:0", "ACME DATAMAX 2000",
                          "AC2"};
// Ports ata3 and ata10 are there for the number comparison: compared as text, "ata10" would come
// before "ata3".
const FakeDisk kAhciPort2{"sdd", "pci0000:00/0000:00:1f.2/ata3/host2/target2:0:0/2:0:0:0", "AHCI TWO", "P2"};
const FakeDisk kAhciPort10{"sdb", "pci0000:00/0000:00:1f.2/ata10/host9/target9:0:0/9:0:0:0", "AHCI TEN", "P10"};
const FakeDisk kStick{"sde", "pci0000:00/0000:00:04.0/usb2/2-1/2-1:1.0/host11/target11:0:0/11:0:0:0",
                      "QEMU HARDDISK", "STICK", 2048, 96255};
const FakeDisk kUsbDisk{"sdf", "pci0000:00/0000:00:04.0/usb2/2-2/2-2:1.0/host12/target12:0:0/12:0:0:0",
                        "USB BRIDGE", "U1"};

// An empty position shows as "-", so the index in the result is still the drive position.
std::vector<std::string> Names(const live::DriveChoice& choice) {
    std::vector<std::string> names;
    for (const auto& disk : choice.positions) names.push_back(disk ? disk->name : "-");
    return names;
}

// Three characters are enough for a disk name such as "sde"; an entry about a talq.drives= request
// comes out as "tal".
std::vector<std::string> Reasons(const live::DriveChoice& choice) {
    std::vector<std::string> reasons;
    for (const auto& left : choice.leftOut) reasons.push_back(left.what.substr(0, 3) + ": " + left.reason);
    return reasons;
}

const live::BootMediumShape kStickShape{2048, 96255};

TEST(LiveDriveChoice, AtaDisksTakeThePositionsInControllerAndPortOrderWithoutTheStick) {
    FakeSys sys;
    // Added out of order, so the expected order can only come from the device paths.
    for (const FakeDisk& disk : {kAhciPort10, kStick, kPiixSlave, kUsbDisk, kAhciPort2, kPiixMaster}) sys.Add(disk);
    live::DriveChoice choice = live::ChooseDrives(live::SurveyDisks(sys.Root()), kStickShape, {});
    EXPECT_EQ(Names(choice), (std::vector<std::string>{"sdc", "sda", "sdd", "sdb"}));
    ASSERT_TRUE(choice.bootMedium);
    EXPECT_EQ(choice.bootMedium->name, "sde");
    EXPECT_EQ(Reasons(choice), (std::vector<std::string>{
                                   "sde: the medium TALQ started from",
                                   "sdf: on USB: a stick, or a bridge that may not take ATA commands (name it "
                                   "in talq.drives= to test it)"}));
}

TEST(LiveDriveChoice, AFifthAtaDiskIsLeftOutAndNoStickShapeFindsNoBootMedium) {
    FakeSys sys;
    FakeDisk fifth{"sdg", "pci0000:00/0000:00:1f.2/ata11/host10/target10:0:0/10:0:0:0", "FIFTH", "F5"};
    for (const FakeDisk& disk : {kPiixMaster, kPiixSlave, kAhciPort2, kAhciPort10, fifth, kStick}) sys.Add(disk);
    // Without a shape the stick is not recognised as the boot medium, but it still gets no
    // position: the two disks left out are the fifth ATA disk and the stick.
    live::DriveChoice choice = live::ChooseDrives(live::SurveyDisks(sys.Root()), std::nullopt, {});
    EXPECT_EQ(Names(choice), (std::vector<std::string>{"sdc", "sda", "sdd", "sdb"}));
    EXPECT_FALSE(choice.bootMedium);
    ASSERT_EQ(choice.leftOut.size(), 2u);
    EXPECT_EQ(choice.leftOut[0].reason, "only four positions (name it in talq.drives= to test it)");
}

TEST(LiveDriveChoice, AskedNamesAndSerialsTakeTheirPlacesAndTheStickIsNeverTaken) {
    FakeSys sys;
    for (const FakeDisk& disk : {kPiixMaster, kPiixSlave, kStick, kUsbDisk}) sys.Add(disk);
    // Each request keeps its own place. "U1" finds sdf by serial number for position 0; "nosuch"
    // and the stick, named by its /dev path, leave 1 and 2 empty; the empty entry skips 3 without
    // a reason; the fifth is beyond the last position. Disks nobody named are reported after the
    // requests.
    live::DriveChoice choice = live::ChooseDrives(live::SurveyDisks(sys.Root()), kStickShape,
                                                  {"U1", "nosuch", "/dev/sde", "", "sdf"});
    EXPECT_EQ(Names(choice), (std::vector<std::string>{"sdf", "-", "-", "-"}));
    EXPECT_EQ(Reasons(choice), (std::vector<std::string>{
                                   "sde: the medium TALQ started from",
                                   "tal: no disk has this name or serial number",
                                   "tal: the medium TALQ started from",
                                   "tal: only four positions (0 to 3)",
                                   "sdc: not named in talq.drives=",
                                   "sda: not named in talq.drives="}));
}

TEST(LiveDriveChoice, TheModelComesWholeFromTheAtaInformationPage) {
    FakeSys sys;
    // Only this disk gets the page, so the USB disk checks that the plain model file is used when
    // there is none.
    sys.Add(kPiixMaster);
    sys.AddIdentifyModel(kPiixMaster);
    sys.Add(kUsbDisk);
    std::vector<live::Disk> disks = live::SurveyDisks(sys.Root());
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(live::Describe(disks[0]), "sdc  ATA  ZORVALE KWD4160EG  ZV1  64 MB");
    EXPECT_EQ(disks[1].model, "USB BRIDGE");
    EXPECT_EQ(disks[1].transport, live::Transport::Usb);
}

// The order is strict: equal paths give false both ways, as a sort needs, and a path comes before
// a longer one that begins with it.
TEST(LiveDriveChoice, NumbersInDevicePathsCompareAsNumbers) {
    struct Row {
        const char* a;
        const char* b;
        bool before;
    } rows[] = {
        {"x/ata2/host1", "x/ata10/host9", true},
        {"x/ata10/host9", "x/ata2/host1", false},
        {"0000:00:01.1/ata1", "0000:00:1f.2/ata3", true},
        {"x/target0:0:0", "x/target0:0:1", true},
        {"x/a", "x/a", false},
        {"x/a", "x/a/b", true},
    };
    for (const Row& row : rows) EXPECT_EQ(live::ComesBefore(row.a, row.b), row.before) << row.a << " vs " << row.b;
}

}  // namespace
