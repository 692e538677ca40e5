// What the wait for a valid status costs the simulated PC: the engine's READ
// VERIFY command (as the scans issue it) against one alternate-status read,
// of which the command layer spends four after the select and four after
// the command write.
//
// BM_EngineReadVerify reports the port accesses per command and the
// alternate-status reads among them; the share of a command's time that the
// eight waiting reads take is 8 x (time of BM_AlternateStatusRead) / (time
// of BM_EngineReadVerify).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "app/talq.h"
#include "platform/platform.h"
#include "sim/pc/machine.h"

namespace {

constexpr uint16_t kPrimaryControl = 0x3F6;
constexpr uint32_t kSectors128GiB = 268435455;

class CountingMachine : public sim::Machine {
public:
    using sim::Machine::Machine;
    uint8_t InByte(uint16_t port) override {
        ++accesses;
        if (port == kPrimaryControl) ++alternateReads;
        return sim::Machine::InByte(port);
    }
    void OutByte(uint16_t port, uint8_t value) override {
        ++accesses;
        sim::Machine::OutByte(port, value);
    }
    uint64_t accesses = 0;
    uint64_t alternateReads = 0;
};

sim::MachineConfig LargeDrive() {
    sim::MachineConfig config;
    sim::DriveConfig drive;
    drive.model = "ZORVALE KWN4128EG";
    drive.serial = "ZV31A0042791";
    drive.sectors = kSectors128GiB;
    config.drives.push_back(drive);
    return config;
}

void BM_AlternateStatusRead(benchmark::State& state) {
    sim::Machine machine(LargeDrive());
    for (auto _ : state) benchmark::DoNotOptimize(machine.InByte(kPrimaryControl));
}
BENCHMARK(BM_AlternateStatusRead);

void BM_EngineReadVerify(benchmark::State& state) {
    CountingMachine machine(LargeDrive());
    platform::Install(&machine);
    std::array<DriveRecord, kDrivePositions> records{};
    auto app = std::make_unique<CTalq>();
    app->AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes);
    app->records = records.data();
    app->IdentifyAndParse(0);
    machine.accesses = 0;
    machine.alternateReads = 0;
    uint32_t lba = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(app->ReadVerify(0, lba, 256));
        lba = lba + 512 >= kSectors128GiB ? 0 : lba + 256;
    }
    const double commands = static_cast<double>(state.iterations());
    state.counters["ports_per_cmd"] = machine.accesses / commands;
    state.counters["alt_reads_per_cmd"] = machine.alternateReads / commands;
    app.reset();
    platform::Install(nullptr);
}
BENCHMARK(BM_EngineReadVerify);

}  // namespace
