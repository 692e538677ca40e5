// The application object on a simulated PC whose drives answer from the
// fuzzer's input: the input becomes fault rules of the simulated drives
// (support/rule_builder.h: a refused command, the data a command sends, the
// registers it leaves), and the drive services parse what the drives return
// exactly as they do in a run, through the ATA layer and the platform
// interface.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/talq.h"
#include "fuzz_bytes.h"
#include "platform/forwarding_backend.h"
#include "command_recorder.h"
#include "sim/pc/machine.h"
#include "support/rule_builder.h"

namespace fuzz {

// The simulated PC as the program sees it, the real-time clock reading what
// the input gives, where it gives something (invalid BCD included, as a
// stopped clock returns).
class HarnessBackend final : public platform::ForwardingBackend {
public:
    using platform::ForwardingBackend::ForwardingBackend;

    std::optional<platform::BcdDate> date;
    std::optional<platform::BcdTime> time;

    platform::BcdDate RtcDate() override { return date ? *date : ForwardingBackend::RtcDate(); }
    platform::BcdTime RtcTime() override { return time ? *time : ForwardingBackend::RtcTime(); }
};

class DriveHarness {
public:
    explicit DriveHarness(const sim::MachineConfig& config);
    ~DriveHarness();
    DriveHarness(const DriveHarness&) = delete;
    DriveHarness& operator=(const DriveHarness&) = delete;

    sim::Machine machine;
    CommandRecorder recorder;  // every command and its answer
    HarnessBackend backend;
    std::unique_ptr<CTalq> app;
    // The program's own block of four zeroed records (app->records), so a
    // step past the last one is outside the allocation.
    DriveRecord* records = nullptr;
};

// A simulated drive of `family` at `position`: the firmware of that family
// code (a code no model gives still has vendor firmware, laid out as the
// default one) under `model`.
sim::DriveConfig FuzzDrive(int position, FamilyCode family, const char* model = "");

// A family code chosen by one input byte: mostly the families of the model
// table, now and then a code no row gives.
FamilyCode FamilyFrom(uint8_t choice);

// The model text of a row of the model table (its pattern, with 0 for x),
// so the parts that look at the model see one of the family's.
void ModelOfFamily(FamilyCode family, char* model, size_t size);

}  // namespace fuzz
