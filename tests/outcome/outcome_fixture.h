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
#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"
#include "support/drive_builder.h"
#include "support/screen_picture.h"

namespace outcome_test {

// The result record a drive holds in its vendor log area, either form.
struct StoredRecord {
    bool written = false;
    uint16_t errorCode = 0;
    uint8_t result = 0;
    bool operator==(const StoredRecord&) const = default;
};
StoredRecord StoredOn(sim::AtaDrive* drive);
// The drive map of the record a drive holds (0 when it holds none).
uint16_t DriveMapOn(sim::AtaDrive* drive);
// A record holding `code` with `result`, for comparisons.
StoredRecord Stored(uint16_t code, uint8_t result);
void PrintTo(const StoredRecord& record, std::ostream* out);

class OutcomeMachine : public sim::Machine {
public:
    using sim::Machine::Machine;

    platform::KeyStroke KeyRead() override;
    bool KeyCheck(platform::KeyStroke* next) override;

    // At each wait for a key (a read from an empty keyboard buffer): the screen, and the record on the drive at
    // position 0 at that moment.
    struct Wait {
        test::Screen screen;
        StoredRecord stored;
    };
    std::vector<Wait> waits;

    // Typed once, into the keyboard buffer, when the system first looks for
    // a key (as it does between commands) while `typeWhenShown` stands
    // anywhere on the screen.
    std::string typeWhenShown;
    std::string keyWhenShown;
    bool typed = false;

    // From the machine's command trace: software resets pulsed on either
    // channel.
    int SoftResets() const;
};

using test::SupportedDrive;
// `drive` storing `stored` result records and refusing every later one, as
// a drive that cannot write its log area any more does (-1: storing every
// record).
sim::DriveConfig RefusingRecordAfter(sim::DriveConfig drive, int stored);
constexpr uint32_t kSectors = test::kSupportedSectors;
inline constexpr char kSuffix[] = "L8";  // the supported drive's error-code suffix
inline constexpr char kRowStart[] = "  Drive 0: ZORVALE KRL6080AVEG        ZV80A1234567   ";

// Sectors that only the COMPREHENSIVE TEST reads: between the QUICK TEST's
// two scanned areas, and not under its random reads of this drive.
constexpr uint32_t kMiddleSectors[] = {1000000, 1100000, 1200000, 1300000, 1400000, 1500000};
// A sector the QUICK TEST's first scan reads.
constexpr uint32_t kOuterSector = 150000;
constexpr uint32_t kOtherOuterSector = 200000;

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

class OutcomeTest : public ::testing::Test {
protected:
    void TearDown() override;

    OutcomeMachine& Boot(const sim::MachineConfig& config);
    OutcomeMachine& Boot(const std::vector<sim::DriveConfig>& drives);
    void Keys(const std::string& script);

    // The program with these arguments (none: the interactive run) until it
    // ends (its exit status) or waits for a key the script lacks.
    static constexpr int kStillWaiting = -1;
    int Run(const std::vector<std::string>& args = {});
    // The keys past the title and disclaimer of the interactive run.
    static constexpr const char* kAgree = "Space Enter";

    OutcomeMachine& machine() { return *machine_; }
    CTalq& app() { return *app_; }
    const std::vector<OutcomeMachine::Wait>& waits() const { return machine_->waits; }

    // The number (1..14) of the outcome dialog on a screen, 0 for none.
    static int DialogOn(const test::Screen& screen);
    // The outcome dialogs of the run in the order they waited for keys.
    std::vector<int> Dialogs() const;
    // The first wait at dialog `number`; fails the test when there is none.
    const OutcomeMachine::Wait& At(int number) const;

    static std::string TextOn(const test::Screen& screen, int column, int row, int length);

public:
    static std::string TextOnScreen(const test::Screen& screen, int row) {
        return TextOn(screen, 1, row, 80);
    }

protected:
    std::string Row(int position) const { return app_->driveRows[position]; }
    StoredRecord StoredAt(int position) { return StoredOn(machine_->DriveAt(position)); }

private:
    std::unique_ptr<OutcomeMachine> machine_;
    std::unique_ptr<sim::KeyScript> script_;
    std::unique_ptr<CTalq> app_;
};

}  // namespace outcome_test
