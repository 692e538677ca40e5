#include "engine_fixture.h"

#include <cstring>

#include "platform/console.h"
#include "support/drive_builder.h"
#include "support/key_input.h"

namespace test {

sim::DriveConfig HealthyDrive(uint32_t sectors, int position) {
    sim::DriveConfig drive = SupportedDrive(position, sectors);
    drive.model = "ZORVALE KRL6250AGW";
    drive.serial = "      ZV31A0042791";
    drive.firmware = "RL62A05";
    return drive;
}

void EngineFixture::Start(const sim::DriveConfig& drive, const std::string& keys) {
    position = drive.position;
    Boot(drive);
    // What discovery copies into the record.
    std::strncpy(Record().model, drive.model.c_str(), sizeof(Record().model) - 1);
    std::strncpy(Record().serial, drive.serial.c_str(), sizeof(Record().serial) - 1);
    std::strncpy(Record().firmware, drive.firmware.c_str(), sizeof(Record().firmware) - 1);
    ASSERT_TRUE(app->IdentifyAndParse(position));
    app->ClearTimes(position);
    app->ResetBadBlocks(position);
    Record().tested = 1;
    machine->commands.clear();
    machine->firstWrites.clear();
    if (!keys.empty()) Keys(keys);
}

void EngineFixture::PrepareNextQuickTest() {
    app->errorClass = 0;
    app->abortRequested = 0;
    app->compMinutes = 0;
    app->ClearTimes(position);
    app->ResetBadBlocks(position);
    machine->commands.clear();
}

sim::AtaDrive& EngineFixture::Drive() { return *machine->Channel(position / 2).Drive(position % 2); }

std::string EngineFixture::Text(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>(platform::console::PeekChar(column + i, row));
    }
    return text;
}

uint8_t EngineFixture::Attr(int column, int row) {
    return platform::console::PeekAttribute(column, row);
}

std::string EngineFixture::PaintedCells(int row, int first, int last) {
    std::string cells;
    for (int column = first; column <= last; ++column) {
        cells += Attr(column, row) == 0x99 ? '#' : '.';
    }
    return cells;
}

}  // namespace test
