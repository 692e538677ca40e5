// READ VERIFY SECTORS commands per second through the port interface, as a
// host driver issues them: task file, command, polls of alternate status,
// result registers.  Also a whole-drive scan of a 128 GiB drive.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bare_read_verify.h"
#include "platform/platform.h"
#include "sim/pc/machine.h"

namespace {

constexpr uint32_t kSectors128GiB = 268435455;

std::unique_ptr<sim::Machine> BootLargeDrive() {
    sim::MachineConfig config;
    sim::DriveConfig drive;
    drive.position = 0;
    drive.model = "ZORVALE KWN4128EG";
    drive.sectors = kSectors128GiB;
    config.drives.push_back(drive);
    auto machine = std::make_unique<sim::Machine>(config);
    platform::Install(machine.get());
    return machine;
}

void BM_ReadVerifyCommand(benchmark::State& state) {
    auto machine = BootLargeDrive();
    uint32_t lba = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadVerify(lba, 256));
        lba = lba + 512 >= kSectors128GiB ? 0 : lba + 256;
    }
    state.SetItemsProcessed(state.iterations());
    platform::Install(nullptr);
}
BENCHMARK(BM_ReadVerifyCommand);

// The whole 128 GiB drive in 256-sector commands; reports the machine time.
void BM_FullScan128GiB(benchmark::State& state) {
    double machineSeconds = 0;
    for (auto _ : state) {
        auto machine = BootLargeDrive();
        bench::ScanWholeDrive(kSectors128GiB);
        machineSeconds = static_cast<double>(machine->GetClock().Now()) / sim::kNsPerSecond;
        platform::Install(nullptr);
    }
    state.counters["machine_s"] = machineSeconds;
}
BENCHMARK(BM_FullScan128GiB)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
