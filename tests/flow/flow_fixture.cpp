#include "flow_fixture.h"

#include "app/entry.h"
#include "platform/console.h"
#include "sim/drive/ata_registers.h"
#include "support/key_input.h"
#include "support/ata_wire.h"
#include "support/drive_builder.h"

namespace flow_test {

platform::KeyStroke FlowMachine::KeyRead() {
    atKeyReads.push_back(test::Screen::Of(TextMemory()));
    return sim::Machine::KeyRead();
}

void FlowMachine::OutByte(uint16_t port, uint8_t value) {
    uint8_t offset = 0;
    bool control = false;
    const int channel = sim::ata::ChannelOfPort(port, &offset, &control);
    const bool commandBlock = channel >= 0 && !control;
    if (commandBlock && offset == sim::ata::kRegDevice) {
        selectedDevice_[channel] = (value & sim::ata::kDeviceSlave) ? 1 : 0;
    }
    if (commandBlock && offset == sim::ata::kRegCommand && value == wire::kOpIdentify) {
        const int position = channel * 2 + selectedDevice_[channel];
        identifies.push_back({position, test::Screen::Of(TextMemory())});
        if (onIdentify) onIdentify(position);
    }
    sim::Machine::OutByte(port, value);
}

sim::DriveConfig Drive(int position, const std::string& model, const std::string& serial,
                       uint32_t sectors) {
    sim::DriveConfig drive = test::DriveOfModel(model, position);
    drive.serial = serial;
    drive.firmware = "F1.00";
    drive.sectors = sectors;
    return drive;
}

void FlowTest::TearDown() {
    // The object gives its buffers back to the machine they came from.
    app_.reset();
    platform::Install(nullptr);
    script_.reset();
    machine_.reset();
}

FlowMachine& FlowTest::Boot(const sim::MachineConfig& config) {
    script_.reset();
    machine_ = std::make_unique<FlowMachine>(config);
    platform::Install(machine_.get());
    return *machine_;
}

FlowMachine& FlowTest::Boot(std::vector<sim::DriveConfig> drives) {
    sim::MachineConfig config;
    config.drives = std::move(drives);
    return Boot(config);
}

void FlowTest::Keys(const std::string& script) {
    test::AttachKeyScript(*machine_, script, &script_);
}

void FlowTest::TypeAhead(const std::string& names) {
    test::PushKeys(*machine_, names);
}

int FlowTest::RunProgram() {
    char name[] = "talq";
    char* argv[] = {name, nullptr};
    try {
        return TalqMain(*app_, 1, argv);
    } catch (const sim::MachineExit& exit) {
        return exit.status;
    } catch (const sim::KeysExhausted&) {
        return kStillWaiting;
    }
}

CTalq::DriveCounts FlowTest::Discover() {
    EXPECT_TRUE(app_->AllocateBuffers(65536, 32768));
    EXPECT_TRUE(app_->AllocateDriveRecords());
    return app_->DiscoverDrives();
}

const test::Screen& FlowTest::Waiting() const {
    static const test::Screen kNone;
    if (machine_->atKeyReads.empty()) {
        ADD_FAILURE() << "the program never waited for a key";
        return kNone;
    }
    return machine_->atKeyReads.back();
}

std::string FlowTest::TextOn(const test::Screen& screen, int column, int row, int length) {
    return screen.Text(column, row, length);
}

std::string FlowTest::Text(int column, int row, int length) const {
    return TextOn(test::Screen::Current(), column, row, length);
}

uint8_t FlowTest::Attr(int column, int row) const {
    return platform::console::PeekAttribute(column, row);
}

}  // namespace flow_test
