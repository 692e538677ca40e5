// READ VERIFY SECTORS commands per second through the port interface, as a
// host driver issues them: task file, command, polls of alternate status,
// result registers.  Also a whole-drive scan of a 128 GiB drive.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/platform.h"
#include "sim/pc/machine.h"

namespace {

constexpr uint16_t kBase = 0x1F0;
constexpr uint16_t kControl = 0x3F6;
constexpr uint8_t kBsy = 0x80;
constexpr uint8_t kErr = 0x01;
constexpr uint8_t kReadVerify = 0x40;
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

// One command of up to 256 sectors; false when the drive reported an error.
bool ReadVerify(uint32_t lba, uint32_t count) {
    platform::OutByte(kBase + 6, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));
    while (platform::InByte(kControl) & kBsy) {
    }
    platform::OutByte(kBase + 1, 0);
    platform::OutByte(kBase + 2, static_cast<uint8_t>(count));
    platform::OutByte(kBase + 3, static_cast<uint8_t>(lba));
    platform::OutByte(kBase + 4, static_cast<uint8_t>(lba >> 8));
    platform::OutByte(kBase + 5, static_cast<uint8_t>(lba >> 16));
    platform::OutByte(kBase + 6, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));
    platform::OutByte(kBase + 7, kReadVerify);
    while (platform::InByte(kControl) & kBsy) {
    }
    const uint8_t status = platform::InByte(kBase + 7);
    for (uint16_t port = kBase + 6; port > kBase; --port) platform::InByte(port);
    return (status & kErr) == 0;
}

void BM_ReadVerifyCommand(benchmark::State& state) {
    auto machine = BootLargeDrive();
    uint32_t lba = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadVerify(lba, 256));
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
        for (uint32_t lba = 0; lba < kSectors128GiB;) {
            const uint32_t count = kSectors128GiB - lba < 256 ? kSectors128GiB - lba : 256;
            ReadVerify(lba, count);
            lba += count;
        }
        machineSeconds = static_cast<double>(machine->GetClock().Now()) / sim::kNsPerSecond;
        platform::Install(nullptr);
    }
    state.counters["machine_s"] = machineSeconds;
}
BENCHMARK(BM_FullScan128GiB)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
