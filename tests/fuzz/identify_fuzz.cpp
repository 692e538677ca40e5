// IDENTIFY DEVICE data as the drives answer it: the identification pass over
// the four positions (reset, IDENTIFY, parse, model table and variant byte,
// classification), the rows of the configuration list and the test screen's
// drive panel built from what was parsed.
//
// Input: one byte whose bit p says whether the drive at position p answers
// IDENTIFY DEVICE (or refuses it), then the 512-byte IDENTIFY sector of each
// answering position in turn.
#include <cstring>

#include "drive_harness.h"
#include "fuzz_check.h"
#include "sim/pc/key_script.h"
#include "support/ata_wire.h"

namespace {

// The drives' own firmware hardly matters here: what they are is what their
// IDENTIFY data say.
constexpr FamilyCode kAnyFamily = 3160;

bool NulTerminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const uint8_t answering = in.Byte();
    sim::MachineConfig config;
    for (int p = 0; p < kDrivePositions; ++p) {
        sim::DriveConfig drive = fuzz::FuzzDrive(p, kAnyFamily);
        const sim::CommandMatch identify{wire::kOpIdentify, {}};
        drive.faultRules = {(answering & (1u << p)) ? test::Sends({identify}, in.Sectors(1))
                                                    : test::Refuses({identify})};
        config.drives.push_back(drive);
    }

    fuzz::DriveHarness harness(config);
    CTalq& app = *harness.app;
    const CTalq::DriveCounts counts = app.DiscoverDrives();
    FUZZ_CHECK(counts.ownBrand + counts.other <= kDrivePositions);
    for (int p = 0; p < kDrivePositions; ++p) {
        const DriveRecord& record = harness.records[p];
        FUZZ_CHECK(record.driveClass <= kClassUnsupported);
        FUZZ_CHECK(NulTerminated(record.model, sizeof record.model));
        FUZZ_CHECK(NulTerminated(record.serial, sizeof record.serial));
        FUZZ_CHECK(NulTerminated(record.firmware, sizeof record.firmware));
        FUZZ_CHECK(NulTerminated(app.driveRows[p], sizeof app.driveRows[p]));
        if (record.driveClass == kClassNoDrive) continue;
        app.DrawDrivePanel(p);
    }
    harness.machine.GetKeyboard().Push(*sim::KeyStrokeFromName("Esc"));
    app.RunDriveList();
    return 0;
}
