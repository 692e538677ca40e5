/*
 * Builds the simulated PC and the application object that runs on it, and supplies the drives and
 * families the harnesses ask for. The constructor installs the backend before it creates the
 * application and aborts if an allocation fails; the destructor takes this apart in reverse order.
 */
#include "drive_harness.h"

#include <cstdlib>
#include <cstring>

#include "drive/model_table.h"

namespace fuzz {

namespace {

// As large as a 28-bit address reaches, so that any range a scan takes lies
// on the drive.
constexpr uint32_t kDriveSectors = 0x0FFFFFFF;

sim::MachineConfig WithoutRealTime(sim::MachineConfig config) {
    config.realTime = false;
    return config;
}

}  // namespace

DriveHarness::DriveHarness(const sim::MachineConfig& config)
    : machine(WithoutRealTime(config)), recorder(machine), backend(machine) {
    platform::Install(&backend);
    app = std::make_unique<CTalq>();
    if (!app->AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes)) std::abort();
    if (!app->AllocateDriveRecords()) std::abort();
    records = app->records;
}

// The application gives its memory back while its machine is installed.
DriveHarness::~DriveHarness() {
    // The records are released separately, before the application that also points to them is
    // destroyed.
    platform::DosRelease(records);
    app.reset();
    platform::Install(nullptr);
}

sim::DriveConfig FuzzDrive(int position, FamilyCode family, const char* model) {
    sim::DriveConfig drive;
    drive.position = position;
    drive.model = model;
    drive.serial = "FUZZ0001";
    drive.firmware = "FZ1.0";
    drive.sectors = kDriveSectors;
    drive.family = family;
    return drive;
}

FamilyCode FamilyFrom(uint8_t choice) {
    // Bytes from 0xF0 up are taken as the code itself; lower ones wrap round the table, so with 10
    // rows the byte 23 would pick row 3.
    if (choice >= 0xF0) return static_cast<FamilyCode>(choice);
    return ModelTable[choice % kModelTableRows].Family();
}

void ModelOfFamily(FamilyCode family, char* model, size_t size) {
    std::memset(model, 0, size);
    for (int row = 0; row < kModelTableRows; ++row) {
        if (ModelTable[row].Family() != family) continue;
        // Stops one byte short of size, so that a zero from the memset ends the text.
        for (size_t i = 0; i + 1 < size && ModelTable[row].pattern[i]; ++i) {
            const char c = ModelTable[row].pattern[i];
            model[i] = c == 'x' ? '0' : c;
        }
        return;
    }
}

}  // namespace fuzz
