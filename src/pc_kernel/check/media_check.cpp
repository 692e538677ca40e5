// The engine's own media steps on the drive at position 0, each reported
// with the READ VERIFY commands it sent and the bad sectors it logged.
#include "app/talq.h"
#include "drive/shared_types.h"
#include "pc_kernel/check/check.h"
#include "pc_kernel/check/media_watch.h"
#include "pc_kernel/scan/scan_kinds.h"
#include "platform/platform.h"

namespace check {
namespace {

// `run` takes the drive position and returns whether the step passed.
struct Step {
    const char* name;
    bool (CTalq::*run)(int);
};

constexpr Step kSteps[] = {
    {"outer", &CTalq::ScanOuterArea},
    {"inner", &CTalq::ScanInnerArea},
    {"all", &CTalq::ScanAllArea},
    {"seek", &CTalq::FundamentalSeekTest},
};

// Entries below `from` were there before the step, so only the new ones are printed, each address
// rebuilt from its logged registers.
void PrintLoggedSectors(const DriveRecord& record, uint8_t from) {
    for (uint8_t i = from; i < record.logCount; ++i) {
        const uint8_t* entry = record.regLog[i];
        platform::DosPrint("media logged %u\n",
                           static_cast<unsigned>(LbaFromRegisters(
                               entry[kRegLogLbaLow], entry[kRegLogLbaMid], entry[kRegLogLbaHigh],
                               entry[kRegLogDevice])));
    }
}

}  // namespace

CTalq* PrepareDrive(MediaWatch** watch) {
    // Static, because the installed backend is used long after this function returns. It wraps the
    // machine that was current at the first call, and goes in before the drive is identified so
    // that those accesses already pass through it.
    static MediaWatch installed(platform::Machine());
    platform::Install(&installed);
    *watch = &installed;
    return scan::IdentifyDrive("media");
}

// Returns the number of failed steps, or 1 when no drive was identified.
int RunMediaCheck() {
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    int failed = 0;
    for (const Step& step : kSteps) {
        // A fresh trace for each step also drops what identification or the step before it
        // counted.
        watch->trace = VerifyTrace();
        const DriveRecord& record = talq->records[0];
        // A copy, while `record` is a reference that sees the step's changes: 2 before and 5 after
        // prints "logged 3" and lists entries 2 to 4.
        const uint8_t logged = record.logCount;
        const bool passed = (talq->*step.run)(0);
        const VerifyTrace& trace = watch->trace;
        platform::DosPrint(
            "media %s passed %d verify %u first %u last %u gaps %u reads %u logged %u\n", step.name,
            passed ? 1 : 0, static_cast<unsigned>(trace.commands),
            static_cast<unsigned>(trace.first), static_cast<unsigned>(trace.last),
            static_cast<unsigned>(trace.gaps), static_cast<unsigned>(trace.reads),
            static_cast<unsigned>(record.logCount - logged));
        PrintLoggedSectors(record, logged);
        if (!passed) ++failed;
    }
    return failed;
}

}  // namespace check
