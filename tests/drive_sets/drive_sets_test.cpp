// The unattended flows on each named set of drive behaviours: a drive that
// answers an error with 41h instead of 51h, refuses a range with ABRT
// instead of IDNF or clears its sense once read must give the technician
// the same outcome as the classic drive.  The QEMU set lacks WRITE BUFFER,
// READ BUFFER and the vendor commands, so every QUICK TEST on it stops at
// the buffer step with a code no record can hold (A198h: status 152).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "supported_drive.h"

namespace {

using drive_sets::kOuterSector;
using drive_sets::SupportedDrive;
constexpr uint32_t kMiddleSector = drive_sets::kMiddleSectors[0];

class DriveSets : public drive_sets::DriveSetRun {
protected:
    // The program with `args` on a machine holding `drive`; its exit status.
    int RunUnattended(const sim::DriveConfig& drive, const std::vector<std::string>& args, bool* clean) {
        Boot(drive);
        const int status = RunProgram(args);
        if (status == kStillWaiting) ADD_FAILURE() << "an unattended run waited for a key";
        *clean = machine->ProtocolViolations().empty();
        return status;
    }
};

struct Scenario {
    const char* name;
    std::vector<std::string> args;
    std::vector<uint32_t> badSectors;
    int status;      // classic and late
    int qemuStatus;  // why it differs: see the file comment
};

TEST_F(DriveSets, EachSetGivesTheOutcomeOfTheClassicDrive) {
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
