// The machine-file loader on any text, and the machine a loaded file
// describes: it is built, the program's identification pass runs on its
// drives, and each drive that identifies as a supported one answers the
// SMART checks and takes a result record.
//
// A file that names files or devices (image, logArea, device) is only
// loaded: building its machine would open them.
#include <memory>
#include <string>

#include "app/talq.h"
#include "fuzz_check.h"
#include "sim/load/machine_file.h"
#include "sim/pc/machine.h"

namespace {

bool NamesFiles(const sim::MachineConfig& config) {
    for (const sim::DriveConfig& drive : config.drives) {
        if (!drive.image.empty() || !drive.logArea.empty() || !drive.device.empty()) return true;
    }
    return false;
}

// What the program does with the drives before and after a test, without
// the scans (their length grows with the drive).
void RunOnMachine(sim::Machine& machine) {
    platform::Install(&machine);
    {
        auto app = std::make_unique<CTalq>();
        if (app->AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes) && app->AllocateDriveRecords()) {
            app->DiscoverDrives();
            for (int p = 0; p < kDrivePositions; ++p) {
                if (app->records[p].driveClass != kClassSupported) continue;
                app->IdentifyAndParse(p);
                app->PreSmartCheck(p);
                app->PostSmartCheck(p);
                app->SaveResultLog(p);
            }
        }
        if (app->records) platform::DosRelease(app->records);
    }
    platform::Install(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::MachineConfig config;
    std::string error;
    // The folder does not exist, so a relative file name leads nowhere.
    const bool loaded = sim::ParseMachineText(text, "/nonexistent/fuzz/machine.json", &config, &error);
    if (!loaded) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(config.drives.size() <= kDrivePositions);
    if (NamesFiles(config)) return 0;
    config.realTime = false;
    try {
        sim::Machine machine(config);
        RunOnMachine(machine);
    } catch (const sim::MachineExit&) {
        platform::Install(nullptr);
    }
    return 0;
}
