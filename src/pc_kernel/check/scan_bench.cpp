// The counted round of the QEMU scan benchmark: one kind of scan (see
// scan_kinds.h) behind the media watch, which counts the port accesses a
// command by kind, the keyboard checks and the tick readings, and takes a
// digest of the access sequence.  The benchmark times the scans in the
// bench kernel, which has no watch: there, as in the TALQ kernel, the PC
// backend is the only one the compiler sees, so it reaches the ports the
// same way.
#include "app/talq.h"
#include "pc_kernel/check/check.h"
#include "pc_kernel/check/media_watch.h"
#include "pc_kernel/scan/scan_kinds.h"
#include "platform/platform.h"

namespace check {
namespace {

// `count` over `commands` with one decimal: "14.0 port accesses".
void PrintPerCommand(uint32_t count, uint32_t commands, const char* what) {
    platform::DosPrint("%u.%u %s", static_cast<unsigned>(count / commands),
                       static_cast<unsigned>(uint64_t{count} * 10 / commands % 10), what);
}

void PrintCounted(const char* kind, uint32_t commands, uint32_t failed, const VerifyTrace& trace) {
    platform::DosPrint("bench %s counted: %u commands, %u failed, ", kind,
                       static_cast<unsigned>(commands), static_cast<unsigned>(failed));
    PrintPerCommand(trace.portAccesses, commands, "port accesses");
    platform::DosPrint(", ");
    PrintPerCommand(trace.keyChecks, commands, "key checks");
    platform::DosPrint(" a command\n");
    platform::DosPrint("bench %s accesses: ", kind);
    PrintPerCommand(trace.alternateStatusReads, commands, "alternate-status reads, ");
    PrintPerCommand(trace.statusReads, commands, "status reads, ");
    PrintPerCommand(trace.otherReads, commands, "other reads, ");
    PrintPerCommand(trace.writes, commands, "writes, ");
    PrintPerCommand(trace.tickReadings, commands, "tick readings");
    platform::DosPrint(" a command; sequence %08x\n", static_cast<unsigned>(trace.sequence));
}

}  // namespace

int RunScanBench(const char* kind) {
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    if (!scan::IsKind(kind)) {
        platform::DosPrint("bench %s: bare, floor, layer or engine\n", kind);
        return 2;
    }
    watch->trace = VerifyTrace();
    const uint32_t failed = scan::Run(kind, talq);
    PrintCounted(kind, scan::CommandsOf(talq->totalSectors), failed, watch->trace);
    return 0;
}

}  // namespace check
