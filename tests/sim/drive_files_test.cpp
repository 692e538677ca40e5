// The files a simulated drive keeps on the host: a record save replaces the
// log-area file whole or not at all, a write the file refuses is a failed
// command, and a file that is not the drive's is never written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "port_helpers.h"
#include "sim/drive/ata_drive.h"
#include "support/sim_fixture.h"

namespace {

using namespace simtest;
namespace fs = std::filesystem;

constexpr uint8_t kReady = kStatusDrdy | kStatusDsc;
constexpr Task kExtendedWrite{0xA0, 1, 0, 0, 0, 0xA0, kCmdVendorLogWrite};
constexpr Task kCompactWrite{0, 0, 0, 0x13, 0x02, 0xA0, kCmdVendorCompactWrite};

// While it lives, no file of this process grows past `bytes`: a write past
// it fails (EFBIG) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousAction_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousAction_);
    }

private:
    rlimit previous_{};
    void (*previousAction_)(int) = nullptr;
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DriveFilesTest : public test::SimFixture {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("talq_drive_files_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        test::SimFixture::TearDown();
        fs::remove_all(folder_);
    }
    fs::path File(const std::string& name, const std::string& content) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    size_t FilesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

// Killed or refused half-way, a save that truncated first would lose the
// previous record too.
TEST_F(DriveFilesTest, RecordSaveThatFailsLeavesThePreviousLogArea) {
    struct Case {
        const char* model;
        uint8_t variantByte;
        Task write;
        size_t bytes;
    };
    const Case cases[] = {
        {"ZORVALE KWN4128EG", 0x20, kExtendedWrite, 1024},
        {"ZORVALE KRS6857EG", 0x00, kCompactWrite, 512},
    };
    for (const Case& c : cases) {
        const std::string previous(1536, '\x11');
        const fs::path area = File("area.log", previous);
        sim::DriveConfig drive = Drive(0);
        drive.model = c.model;
        drive.variantByte = c.variantByte;
        drive.logArea = area.string();
        Boot(MachineWith({drive}));
        ASSERT_EQ(machine->DriveAt(0)->Store().Vendor().log.OpenError(), "") << c.model;
        RunNonData(0, kGuard);
        const std::vector<uint8_t> record(c.bytes, 0x22);
        {
            const FileSizeLimit full(1000);
            const Result refused = RunDataOut(0, c.write, record);
            EXPECT_EQ(refused.status & kStatusErr, kStatusErr) << c.model;
            EXPECT_EQ(refused.error, kErrorAbrt) << c.model;
        }
        EXPECT_EQ(ReadWhole(area), previous) << c.model;
        EXPECT_EQ(FilesInFolder(), 1u) << c.model << ": nothing left beside it";

        EXPECT_EQ(RunDataOut(0, c.write, record).status, kReady) << c.model;
        const std::string saved = ReadWhole(area);
        ASSERT_EQ(saved.size(), 1536u) << c.model;
        EXPECT_EQ(saved.find(std::string(c.bytes, '\x22')), c.bytes == 1024 ? 0u : 1024u) << c.model;
        EXPECT_EQ(FilesInFolder(), 1u) << c.model;
    }
}

// A file named as a log area that is not one (another file of the user's)
// is read as nothing and never written.
TEST_F(DriveFilesTest, FileThatIsNotALogAreaIsNeverWritten) {
    const fs::path notes = File("notes.txt", "the user's own file");
    sim::DriveConfig drive = Drive(0);
    drive.logArea = notes.string();
    Boot(MachineWith({drive}));
    EXPECT_NE(machine->DriveAt(0)->Store().Vendor().log.OpenError().find("not a log area"),
              std::string::npos);
    RunNonData(0, kGuard);
    EXPECT_EQ(RunDataOut(0, kCompactWrite, std::vector<uint8_t>(512, 0x33)).error, kErrorAbrt);
    EXPECT_EQ(ReadWhole(notes), "the user's own file");
}

// The image file refuses a sector: the write command fails, and the sectors
// before it are on the file.
TEST_F(DriveFilesTest, ImageWriteTheFileRefusesFailsTheCommand) {
    const fs::path image = File("drive.img", std::string(1000 * 512, '\0'));
    sim::DriveConfig drive = Drive(0, 1000);
    drive.image = image.string();
    Boot(MachineWith({drive}));
    ASSERT_EQ(machine->DriveAt(0)->Store().Image().OpenError(), "");
    const FileSizeLimit full(100 * 512);
    const std::vector<uint8_t> data(2 * 512, 0x44);
    EXPECT_EQ(RunDataOut(0, LbaTask(kCmdWriteSectors, 10, 2), data).status, kReady);
    const Result refused = RunDataOut(0, LbaTask(kCmdWriteSectors, 99, 2), data);
    EXPECT_EQ(refused.status & kStatusErr, kStatusErr);
    EXPECT_EQ(refused.error, kErrorAbrt);
    const std::string written = ReadWhole(image);
    EXPECT_EQ(written.substr(10 * 512, 1024), std::string(1024, '\x44'));
    EXPECT_EQ(written.substr(99 * 512, 512), std::string(512, '\x44'));
    EXPECT_EQ(written.substr(100 * 512, 512), std::string(512, '\0'));
}

}  // namespace
