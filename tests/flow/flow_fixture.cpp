/*
 * Builds the drives of a scenario and hooks into the simulated machine's commands, so that a test
 * can look up which drive was asked to identify itself, what the screen showed then and what it
 * showed at the last key wait.
 */
#include "flow_fixture.h"

#include "support/ata_wire.h"
#include "support/drive_builder.h"

namespace flow_test {

sim::DriveConfig Drive(int position, const std::string& model, const std::string& serial,
                       uint32_t sectors) {
    sim::DriveConfig drive = test::DriveOfModel(model, position);
    drive.serial = serial;
    drive.firmware = "F1.00";
    drive.sectors = sectors;
    return drive;
}

void FlowTest::Booted() {
    identifies.clear();
    // A test sets onIdentify after Boot, since this drops it.
    onIdentify = nullptr;
    machine->OnCommand([this](const sim::TraceEntry& started) {
        if (started.command != wire::kOpIdentify) return;
        identifies.push_back({started.position, test::Screen::Current()});
        if (onIdentify) onIdentify(started.position);
    });
}

CTalq::DriveCounts FlowTest::Discover() {
    EXPECT_TRUE(AllocateAppMemory());
    return app->DiscoverDrives();
}

const test::Screen& FlowTest::Waiting() const {
    // Static because a reference to it is returned.
    static const test::Screen kNone;
    if (machine->atKeyReads.empty()) {
        ADD_FAILURE() << "the program never waited for a key";
        return kNone;
    }
    return machine->atKeyReads.back();
}

}  // namespace flow_test
