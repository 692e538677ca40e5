// The interactive QUICK TEST and its follow-ups on each named set of drive
// behaviours: the technician types the same keys and must end with the same
// drive row and the same record on the drive, whether the drive answers an
// error with 51h or 41h, refuses a range with IDNF or ABRT, or clears its
// sense once read.  A restoration writes the logged blocks back, so the
// sets' differences in reporting a failed read reach the record here.
//
// The QEMU set aborts WRITE BUFFER, so there the QUICK TEST stops at its
// buffer step whatever the media holds, and the record (whose vendor
// command it aborts too) cannot be saved: one dialog, the code on the row.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/screen_picture.h"
#include "support/stored_record.h"
#include "supported_drive.h"

namespace {

using drive_sets::kMiddleSectors;
using drive_sets::kOuterSector;
using drive_sets::SupportedDrive;

// Agree to the notice, take drive 0 from the configuration screen (its
// QUICK TEST starts), then the keys of the scenario.
const std::string kToTheQuickTest = "Space Enter Enter ";
constexpr char kRowStart[] = "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   ";
constexpr int kRowColumn = 5;
constexpr int kRowLine = 10;

struct Ending {
    std::string row;       // drive 0's row on the configuration screen
    std::string record;    // the code stored on the drive, or ""
    bool clean = false;    // no register protocol broken
    bool waited = false;   // the run ended waiting for a key, as it should
};

// The code of the record the drive holds, as four hex digits; "" when no
// record was written.
std::string StoredCode(sim::AtaDrive& drive) {
    const test::StoredRecord stored = test::StoredOn(&drive);
    if (!stored.written) return "";
    char code[5];
    std::snprintf(code, sizeof code, "%04X", stored.errorCode);
    return code;
}

class DriveSetsInteractive : public drive_sets::DriveSetRun {
protected:
    Ending RunInteractive(const sim::DriveConfig& drive, const std::string& keys) {
        Boot(drive);
        Keys(kToTheQuickTest + keys);
        Ending ending;
        ending.waited = RunProgram() == kStillWaiting;
        const test::Screen screen = test::Screen::Current();
        ending.row = screen.Text(kRowColumn, kRowLine, 80 - kRowColumn + 1);
        ending.record = StoredCode(DriveAt(0));
        ending.clean = machine->ProtocolViolations().empty();
        return ending;
    }
};

struct Scenario {
    const char* name;
    std::vector<uint32_t> badSectors;
    const char* keys;  // from the first dialog on
    const char* row;   // status word and code after the row's start
    const char* record;
};

TEST_F(DriveSetsInteractive, EachSetEndsWithTheClassicDrivesRowAndRecord) {
    const Scenario scenarios[] = {
        {"clean, COMPREHENSIVE TEST declined", {}, "Esc x", "PASS     A000L8", "A000"},
        {"one bad block restored, COMPREHENSIVE TEST declined", {kOuterSector}, "Enter Esc x",
         "DONE     D010L8", "D010"},
        {"one bad block, restoration declined", {kOuterSector}, "Esc x", "DONE     D202L8",
         "D202"},
        {"restored, then a clean COMPREHENSIVE TEST", {kOuterSector}, "Enter Enter x",
         "PASS     B000L8", "B000"},
        {"three bad blocks restored after the COMPREHENSIVE TEST",
         {kMiddleSectors[0], kMiddleSectors[1], kMiddleSectors[2]}, "Enter Enter x",
         "DONE     E010L8", "E010"},
    };
    for (const char* set : {"classic", "late"}) {
        for (const Scenario& s : scenarios) {
            SCOPED_TRACE(std::string(set) + ": " + s.name);
            const Ending ending = RunInteractive(SupportedDrive(set, s.badSectors), s.keys);
            EXPECT_TRUE(ending.waited);
            EXPECT_EQ(ending.row.substr(0, std::string(kRowStart).size()), kRowStart);
            EXPECT_EQ(ending.row.substr(std::string(kRowStart).size(), 15), s.row);
            EXPECT_EQ(ending.record, s.record);
            EXPECT_TRUE(ending.clean) << "the program broke the register protocol";
        }
    }
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(std::string("qemu: ") + s.name);
        const Ending ending = RunInteractive(SupportedDrive("qemu", s.badSectors), "x");
        EXPECT_TRUE(ending.waited);
        EXPECT_EQ(ending.row.substr(std::string(kRowStart).size(), 15), "FAIL     A198L8");
        EXPECT_EQ(ending.record, "");
        EXPECT_TRUE(ending.clean) << "the program broke the register protocol";
    }
}

}  // namespace
