#include "drive_harness.h"

#include <cstdlib>
#include <cstring>

#include "drive/model_table.h"

namespace fuzz {

namespace {

constexpr uint32_t kReadBufferBytes = 65536;
constexpr uint32_t kWriteBufferBytes = 32768;
constexpr uint8_t kErrorAbort = 0x04;

}  // namespace

DriveHarness::DriveHarness() {
    platform::Install(&machine);
    app = std::make_unique<CTalq>();
    if (!app->AllocateBuffers(kReadBufferBytes, kWriteBufferBytes)) std::abort();
    if (!app->AllocateDriveRecords()) std::abort();
    records = app->records;
}

// The application gives its memory back while its machine is installed.
DriveHarness::~DriveHarness() {
    platform::DosRelease(records);
    app.reset();
    platform::Install(nullptr);
}

FamilyCode FamilyFrom(uint8_t choice) {
    if (choice >= 0xF0) return static_cast<FamilyCode>(choice);
    return ModelTable[choice % kModelTableRows].Family();
}

void ModelOfFamily(FamilyCode family, char* model, size_t size) {
    std::memset(model, 0, size);
    for (int row = 0; row < kModelTableRows; ++row) {
        if (ModelTable[row].Family() != family) continue;
        for (size_t i = 0; i + 1 < size && ModelTable[row].pattern[i]; ++i) {
            const char c = ModelTable[row].pattern[i];
            model[i] = c == 'x' ? '0' : c;
        }
        return;
    }
}

test::Reply Aborted() { return test::Reply::Fail(kErrorAbort); }

}  // namespace fuzz
