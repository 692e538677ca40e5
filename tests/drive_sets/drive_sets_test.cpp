// The unattended flows on each named set of drive behaviours: a drive that
// answers an error with 41h instead of 51h, refuses a range with ABRT
// instead of IDNF or clears its sense once read must give the technician
// the same outcome as the classic drive.  The QEMU set lacks WRITE BUFFER,
// READ BUFFER and the vendor commands, so every QUICK TEST on it stops at
// the buffer step with a code no record can hold (A198h: status 152).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/talq.h"
#include "platform/platform.h"
#include "sim/pc/machine.h"
#include "supported_drive.h"

namespace {

using drive_sets::kOuterSector;
using drive_sets::SupportedDrive;
constexpr uint32_t kMiddleSector = drive_sets::kMiddleSectors[0];

// The program with `args` on a machine holding `drive`; its exit status.
int RunUnattended(const sim::DriveConfig& drive, std::vector<std::string> args, bool* clean) {
    sim::MachineConfig config;
    config.drives = {drive};
    sim::Machine machine(config);
    platform::Install(&machine);
    // A fresh program per run: the program's tables live in this machine's memory.
    auto app = std::make_unique<CTalq>();
    std::vector<char*> argv = {const_cast<char*>("TALQ")};
    for (std::string& arg : args) argv.push_back(arg.data());
    int status = -1;
    try {
        status = TalqMain(*app, static_cast<int>(argv.size()), argv.data());
    } catch (const sim::MachineExit& exit) {
        status = exit.status;
    } catch (const sim::KeysExhausted&) {
        ADD_FAILURE() << "an unattended run waited for a key";
    }
    app.reset();  // gives its memory back while its machine is installed
    platform::Install(nullptr);
    *clean = machine.ProtocolViolations().empty();
    return status;
}

struct Scenario {
    const char* name;
    std::vector<std::string> args;
    std::vector<uint32_t> badSectors;
    int status;      // classic and late
    int qemuStatus;  // why it differs: see the file comment
};

TEST(DriveSets, EachSetGivesTheOutcomeOfTheClassicDrive) {
    const Scenario scenarios[] = {
        {"QUICK TEST passes", {"S"}, {}, 0, 152},
        {"QUICK TEST finds a bad block", {"S"}, {kOuterSector}, 1, 152},
        {"COMPREHENSIVE TEST passes", {"S", "C"}, {}, 0, 152},
        {"COMPREHENSIVE TEST finds a bad block", {"S", "C"}, {kMiddleSector}, 1, 152},
        {"QUICK TEST, then the summary", {"S", "Q"}, {}, 0, 152},
    };
    for (const char* set : {"classic", "late", "qemu"}) {
        for (const Scenario& s : scenarios) {
            SCOPED_TRACE(std::string(set) + ": " + s.name);
            bool clean = false;
            const int status = RunUnattended(SupportedDrive(set, s.badSectors), s.args, &clean);
            EXPECT_EQ(status, std::string(set) == "qemu" ? s.qemuStatus : s.status);
            EXPECT_TRUE(clean) << "the program broke the register protocol";
        }
    }
}

}  // namespace
