/*
 * Puts a simulated drive on a freshly booted bench and brings the application to the point where a
 * test can run, then reads the progress bar back from the screen.
 */
#include "engine_fixture.h"

#include <cstring>

#include "support/drive_builder.h"

namespace test {

sim::DriveConfig HealthyDrive(uint32_t sectors, int position) {
    sim::DriveConfig drive = SupportedDrive(position, sectors);
    drive.model = "ZORVALE KRL6250AGW";
    drive.serial = "      ZV31A0042791";
    drive.firmware = "RL62A05";
    return drive;
}

void EngineFixture::Start(const sim::DriveConfig& drive,
                          const std::vector<sim::DriveConfig>& others, const std::string& keys) {
    // Record() indexes by this position, so it has to be set before the record is filled.
    position = drive.position;
    std::vector<sim::DriveConfig> drives = others;
    drives.push_back(drive);
    Boot(std::move(drives));
    // Every command of a whole-drive scan of the largest drive here.
    machine->SetTraceCapacity(size_t{1} << 20);
    // What discovery copies into the record.
    std::strncpy(Record().model, drive.model.c_str(), sizeof(Record().model) - 1);
    std::strncpy(Record().serial, drive.serial.c_str(), sizeof(Record().serial) - 1);
    std::strncpy(Record().firmware, drive.firmware.c_str(), sizeof(Record().firmware) - 1);
    // A failure here leaves only Start; the calling test carries on with an unprepared record.
    ASSERT_TRUE(app->IdentifyAndParse(position));
    app->ClearTimes(position);
    app->ResetBadBlocks(position);
    Record().tested = 1;
    // Drops the identification's commands, so Sent() holds just those of the test.
    machine->ForgetCommands();
    if (!keys.empty()) Keys(keys);
}

void EngineFixture::PrepareNextQuickTest() {
    app->errorClass = 0;
    app->abortRequested = 0;
    app->compMinutes = 0;
    app->ClearTimes(position);
    app->ResetBadBlocks(position);
    machine->ForgetCommands();
}

sim::AtaDrive& EngineFixture::Drive() { return DriveAt(position); }

// Judges by attribute, not character; both ends count, so 15 to 65 gives 51 characters.
std::string EngineFixture::PaintedCells(int row, int first, int last) {
    std::string cells;
    for (int column = first; column <= last; ++column) {
        cells += Attr(column, row) == 0x99 ? '#' : '.';
    }
    return cells;
}

}  // namespace test
