// check probe   the port probe (lines "probe ...")
// check clock   a slow read timed by the tick counter (lines "clock ...")
// check media   the engine's media steps on position 0 (lines "media ...")
// check bench K the counted round of a scan of kind K (bare, floor, layer or
//               engine; lines "bench ..."); the bench kernel times them
#include "pc_kernel/check/check.h"
#include "pc_kernel/scan/arguments.h"
#include "platform/pc/program.h"
#include "platform/platform.h"
#include "probe/port_probe.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int ProgramMain(int argc, char** argv) {
    if (scan::WordAt(argc, argv, "probe") != 0) {
        probe::RunPortProbe();
        return 0;
    }
    if (scan::WordAt(argc, argv, "clock") != 0) return check::RunClockCheck();
    if (scan::WordAt(argc, argv, "media") != 0) return check::RunMediaCheck();
    if (scan::WordAt(argc, argv, "bench") != 0) {
        const char* kind = scan::ArgumentAfter(argc, argv, "bench", 1);
        return check::RunScanBench(kind != nullptr ? kind : "");
    }
    platform::DosPrint("check: probe, clock, media or bench\n");
    return kExitUsage;
}

namespace check {

uint32_t TicksToMs(uint32_t start, uint32_t end) {
    const uint32_t ticks = end >= start ? end - start : end + platform::kTicksPerDay - start;
    // 1,193,182 / 65,536 ticks a second.
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks) * 65536 * 1000 / 1193182);
}

}  // namespace check
