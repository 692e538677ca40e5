// The built program loads a machine file the way the tests do: relative
// drive files land beside the machine file whatever the current directory,
// and a real drive is refused with one line when the program cannot use one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Finished {
    int status;
    std::string err;
};

// Runs talq in `workDir` with the machine file named `machineArg` (as given
// on the environment, possibly relative to `workDir`).
Finished RunTalqIn(const fs::path& workDir, const std::string& machineArg) {
    const fs::path errFile = workDir / "stderr.txt";
    const std::string command = "cd '" + workDir.string() + "' && TALQ_MACHINE='" + machineArg +
                                "' TALQ_KEYS='Space Enter Esc Enter' '" + TALQ_BINARY +
                                "' </dev/null >/dev/null 2>'" + errFile.string() + "'";
    const int raw = std::system(command.c_str());
    std::ifstream in(errFile);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

class MachineFileBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test and process: ctest runs the tests side by side.
        root_ = fs::path(::testing::TempDir()) /
                ("talq_machine_file_binary_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "machines");
        fs::create_directories(root_ / "elsewhere");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(MachineFileBinaryTest, RelativeDriveFilesLandBesideTheMachineFile) {
    std::ofstream(root_ / "machines" / "m.json")
        << R"({"drives": [{"position": 0, "model": "TORVIK TD120A", "sectors": 2000,
                           "image": "drive0.img", "logArea": "drive0.log"}]})";
    const Finished run = RunTalqIn(root_ / "elsewhere", "../machines/m.json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(root_ / "machines" / "drive0.img"));
    EXPECT_EQ(fs::file_size(root_ / "machines" / "drive0.img"), 2000u * 512u);
    EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "drive0.img"));
    EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "drive0.log"));
}

TEST_F(MachineFileBinaryTest, ARealDriveThatIsNotADiskIsRefusedWithOneLine) {
    std::ofstream(root_ / "machines" / "m.json") << R"({"drives": [{"position": 0, "device": "/dev/null"}]})";
    const Finished run = RunTalqIn(root_ / "elsewhere", "../machines/m.json");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "talq: ../machines/m.json: drives[0].device: /dev/null: refused: not a disk "
                       "(a character device that is not SCSI generic)\n");
}

}  // namespace
