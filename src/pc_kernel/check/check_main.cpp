// check probe   the port probe (lines "probe ...")
// check clock   a slow read timed by the tick counter (lines "clock ...")
// check media   the engine's media steps on position 0 (lines "media ...")
// check bench K [N]  the all-area scan (K engine), a bare READ VERIFY loop
//               (K bare), the command layer alone (K layer) or its port
//               accesses alone (K floor): a counted round, then N timed
//               rounds (3 if not given; "bench ...")
#include <cstring>

#include "pc_kernel/check/check.h"
#include "platform/pc/program.h"
#include "platform/platform.h"
#include "probe/port_probe.h"

namespace {

constexpr int kExitUsage = 2;

// The index of `word` among the arguments, 0 when it is not there.
int WordAt(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], word) == 0) return i;
    }
    return 0;
}

bool HasWord(int argc, char** argv, const char* word) { return WordAt(argc, argv, word) != 0; }

constexpr int kDefaultTimedRounds = 3;
constexpr int kMostTimedRounds = 100;

// The decimal number `text`, or `fallback` when it is none or too large.
int RoundsOr(const char* text, int fallback) {
    int value = 0;
    if (text == nullptr || *text == '\0') return fallback;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return fallback;
        value = value * 10 + (*text - '0');
        if (value > kMostTimedRounds) return fallback;
    }
    return value;
}

}  // namespace

// The loaders put different things before the arguments (the kernel's path
// or nothing), so the mode is looked for as a whole word.
int ProgramMain(int argc, char** argv) {
    if (HasWord(argc, argv, "probe")) {
        probe::RunPortProbe();
        return 0;
    }
    if (HasWord(argc, argv, "clock")) return check::RunClockCheck();
    if (HasWord(argc, argv, "media")) return check::RunMediaCheck();
    if (const int bench = WordAt(argc, argv, "bench")) {
        const char* kind = bench + 1 < argc ? argv[bench + 1] : "";
        const char* rounds = bench + 2 < argc ? argv[bench + 2] : nullptr;
        return check::RunScanBench(kind, RoundsOr(rounds, kDefaultTimedRounds));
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
