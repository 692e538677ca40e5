// How well the QUICK TEST's estimate of the COMPREHENSIVE TEST's duration
// (compMinutes, from the RTC seconds of the 150 MB outer scan) matches the
// real duration of that test on a constant-speed simulated drive.
//
// Each run boots a machine with one supported drive whose media rate is the
// same in every zone, runs the QUICK TEST (which computes compMinutes) and
// then the COMPREHENSIVE TEST, and reports in machine time:
//   outer_scan_s  the outer scan's duration
//   rtc_scan_s    the whole RTC seconds the estimate was computed from
//   estimate_min  compMinutes
//   actual_min    the COMPREHENSIVE TEST's duration in minutes
//   ratio         estimate_min / actual_min
// The RTC has a resolution of one second and the outer scan lasts about one
// or two, so the phase of the scan against the clock's second (the argument,
// in ms) moves the estimate; a benchmark, never an assertion.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "app/talq.h"
#include "platform/platform.h"
#include "sim/drive/ata_registers.h"
#include "sim/pc/machine.h"

namespace {

constexpr uint32_t kOuterArea = 307200;

// Notes when the outer scan's first command is sent and when the first
// command after it (the inner scan's) is, from the machine's command trace:
// the RTC readings of the estimate are taken right next to these moments.
struct ScanClock {
    void Started(const sim::TraceEntry& command) {
        if (command.command != sim::ata::kCmdReadVerify) return;
        const uint32_t lba = command.Lba28();
        if (lba == 0 && outerStart == 0) outerStart = command.startNs;
        if (lba >= kOuterArea && outerEnd == 0) outerEnd = command.startNs;
    }
    uint64_t outerStart = 0;
    uint64_t outerEnd = 0;
};

void BM_ComprehensiveEstimate(benchmark::State& state, uint32_t sectors, double rateMBps) {
    const uint64_t phaseNs = static_cast<uint64_t>(state.range(0)) * sim::kNsPerMs;
    for (auto _ : state) {
        sim::MachineConfig config;
        sim::DriveConfig drive;
        drive.model = "ZORVALE KRL6250AGW";
        drive.serial = "ZV31A0042791";
        drive.sectors = sectors;
        drive.outerRateMBps = rateMBps;
        drive.innerRateMBps = rateMBps;
        config.drives.push_back(drive);
        sim::Machine machine(config);
        machine.KeepTrace(false);
        ScanClock scan;
        machine.ObserveCommands([&scan](const sim::TraceEntry& command) { scan.Started(command); });
        platform::Install(&machine);
        std::array<DriveRecord, 4> records{};
        {
            auto app = std::make_unique<CTalq>();
            app->AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes);
            app->records = records.data();
            app->IdentifyAndParse(0);
            machine.GetClock().AdvanceTo(phaseNs);

            app->RunQuickTest(0);
            const uint64_t start = machine.GetClock().Now();
            app->ResetBadBlocks(0);
            app->RunComprehensiveTest(0);
            const double actualMinutes = (machine.GetClock().Now() - start) / 1e9 / 60.0;

            // The machine's RTC starts at a whole second at time 0.
            const uint64_t second = sim::kNsPerSecond;
            state.counters["outer_scan_s"] = (scan.outerEnd - scan.outerStart) / 1e9;
            state.counters["rtc_scan_s"] =
                static_cast<double>(scan.outerEnd / second - scan.outerStart / second);
            state.counters["estimate_min"] = app->compMinutes;
            state.counters["actual_min"] = actualMinutes;
            state.counters["ratio"] = app->compMinutes / actualMinutes;
        }
        platform::Install(nullptr);
    }
}

// 10, 40 and 120 GB drives at 100 MB/s; the scan starting at four phases of
// the RTC second.
BENCHMARK_CAPTURE(BM_ComprehensiveEstimate, 10GB_100MBps, 19531250u, 100.0)
    ->Arg(0)->Arg(250)->Arg(500)->Arg(750)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComprehensiveEstimate, 40GB_100MBps, 78125000u, 100.0)
    ->Arg(0)->Arg(250)->Arg(500)->Arg(750)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComprehensiveEstimate, 120GB_60MBps, 234375000u, 60.0)
    ->Arg(0)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
