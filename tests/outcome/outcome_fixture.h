// Whole runs of the program on a simulated PC for the outcome sequences and
// the unattended runs: scripted keys, a picture of the screen and the
// drive's stored result record at every key wait, and a key typed when a
// chosen text appears on the screen (to abort a given test with F10).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/talq.h"
#include "support/bench.h"
#include "support/drive_builder.h"
#include "support/screen_picture.h"
#include "support/sim_fixture.h"
#include "support/stored_record.h"

namespace outcome_test {

using test::DriveMapOn;
using test::Stored;
using test::StoredOn;
using test::StoredRecord;

// At each wait for a key (a read from an empty keyboard buffer): the screen,
// and the record on the drive at position 0 at that moment.
struct Wait {
    test::Screen screen;
    StoredRecord stored;
};

using test::SupportedDrive;
// `drive` storing `stored` result records and refusing every later one, as
// a drive that cannot write its log area any more does (-1: storing every
// record).
sim::DriveConfig RefusingRecordAfter(sim::DriveConfig drive, int stored);
constexpr uint32_t kSectors = test::kSupportedSectors;
inline constexpr char kSuffix[] = "L8";  // the supported drive's error-code suffix
inline constexpr char kRowStart[] = "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   ";

using test::kMiddleSectors;
using test::kOtherOuterSector;
using test::kOuterSector;

// One of the fourteen outcome dialogs as the technician sees it, read from
// tests/outcome/dialogs/NN.txt: the whole screen's characters and colours
// while the dialog waits for its key, drawn for a drive record with error
// code A101h, suffix "L8", the model "ZORVALE KRL6080AVEG-EXTENDED" and 7
// minutes.
inline constexpr int kDialogCount = 14;
struct DialogPicture {
    int infoRow = 0;                    // the information line's row, 0: none
    std::vector<std::string> charRows;  // rows 1..25 as in test::CharPicture
    std::string chars;                  // as test::CharPicture of the whole screen
    std::string colours;                // as test::AttrPicture with kDialogColours
};
const DialogPicture& Picture(int number);
inline constexpr test::Rect kWholeScreen = {1, 1, 80, 25};
// The attributes a dialog screen holds, one letter each.
extern const test::Legend kDialogColours;

class OutcomeTest : public test::SimFixture {
protected:
    void Booted() override;

    // The keys past the title and disclaimer of the interactive run.
    static constexpr const char* kAgree = "Space Enter";

    const std::vector<Wait>& waits() const { return waits_; }
    // Software resets pulsed on either channel.
    int SoftResets() const { return machine->Resets(0) + machine->Resets(1); }

    // The number (1..14) of the outcome dialog on a screen, 0 for none.
    static int DialogOn(const test::Screen& screen);
    // The outcome dialogs of the run in the order they waited for keys.
    std::vector<int> Dialogs() const;
    // The first wait at dialog `number`; fails the test when there is none.
    const Wait& At(int number) const;

    static std::string TextOn(const test::Screen& screen, int column, int row, int length);

public:
    static std::string TextOnScreen(const test::Screen& screen, int row) {
        return TextOn(screen, 1, row, 80);
    }

protected:
    std::string Row(int position) const { return app->driveRows[position]; }
    StoredRecord StoredAt(int position) { return StoredOn(machine->DriveAt(position)); }

private:
    std::vector<Wait> waits_;
};

}  // namespace outcome_test
