// The application object on a scripted drive (scripted_drive.h) whose
// answers come from the fuzzer's input: the drive services parse what the
// drive returns exactly as they do in a run, through the ATA layer and the
// platform interface.
#pragma once

#include <memory>

#include "app/talq.h"
#include "scripted_drive.h"
#include "fuzz_bytes.h"

namespace fuzz {

class DriveHarness {
public:
    DriveHarness();
    ~DriveHarness();
    DriveHarness(const DriveHarness&) = delete;
    DriveHarness& operator=(const DriveHarness&) = delete;

    test::FakeDriveMachine machine;
    std::unique_ptr<CTalq> app;
    // The program's own block of four zeroed records (app->records), so a
    // step past the last one is outside the allocation.
    DriveRecord* records = nullptr;
};

// A family code chosen by one input byte: mostly the families of the model
// table, now and then a code no row gives.
FamilyCode FamilyFrom(uint8_t choice);

// The model text of a row of the model table (its pattern, with 0 for x),
// so the parts that look at the model see one of the family's.
void ModelOfFamily(FamilyCode family, char* model, size_t size);

// A command the drive fails: ABRT in the error register.
test::Reply Aborted();

}  // namespace fuzz
