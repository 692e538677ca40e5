// The bench kernel: the system and the PC backend with nothing else that
// could stand in front of the ports, so the compiler lays out their calls
// as in the TALQ kernel (where the PC backend is the only one there is).
//
// bench K [N]  N whole-drive scans of kind K (bare, floor, layer or engine,
//              see scan_kinds.h; 3 if not given) of the drive at position 0,
//              lines "bench K round I: C commands, F failed".  The host times
//              the boot (the emulator's CPU time) against one with N = 0;
//              the guest keeps no time of its own.
#include <cstdint>

#include "app/talq.h"
#include "pc_kernel/scan/arguments.h"
#include "pc_kernel/scan/scan_kinds.h"
#include "platform/pc/program.h"
#include "platform/platform.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kDefaultRounds = 3;
constexpr int kMostRounds = 100;

}  // namespace

int ProgramMain(int argc, char** argv) {
    const char* kind = scan::ArgumentAfter(argc, argv, "bench", 1);
    if (kind == nullptr || !scan::IsKind(kind)) {
        platform::DosPrint("bench: bench bare|floor|layer|engine [rounds]\n");
        return kExitUsage;
    }
    const int rounds =
        scan::NumberOr(scan::ArgumentAfter(argc, argv, "bench", 2), kDefaultRounds, kMostRounds);
    CTalq* talq = scan::IdentifyDrive("bench");
    if (talq == nullptr) return 1;
    const uint32_t commands = scan::CommandsOf(talq->totalSectors);
    for (int round = 1; round <= rounds; ++round) {
        scan::PrintRound(kind, round, commands, scan::Run(kind, talq));
    }
    return 0;
}
