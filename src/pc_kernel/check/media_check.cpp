// The engine's own media steps on the drive at position 0, each reported
// with the READ VERIFY commands it sent and the bad sectors it logged.
#include "app/talq.h"
#include "drive/shared_types.h"
#include "pc_kernel/check/check.h"
#include "pc_kernel/check/media_watch.h"
#include "platform/platform.h"

namespace check {
namespace {

CTalq app;
DriveRecord records[kDrivePositions];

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
    static MediaWatch installed(platform::Machine());
    platform::Install(&installed);
    *watch = &installed;
    if (!app.AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes)) {
        platform::DosPrint("media no memory\n");
        return nullptr;
    }
    app.records = records;
    if (!app.IdentifyAndParse(0)) {
        platform::DosPrint("media no drive\n");
        return nullptr;
    }
    platform::DosPrint("media sectors %u\n", static_cast<unsigned>(app.totalSectors));
    return &app;
}

int RunMediaCheck() {
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    int failed = 0;
    for (const Step& step : kSteps) {
        watch->trace = VerifyTrace();
        const uint8_t logged = records[0].logCount;
        const bool passed = (talq->*step.run)(0);
        const VerifyTrace& trace = watch->trace;
        platform::DosPrint("media %s passed %d verify %u first %u last %u gaps %u reads %u logged %u\n",
                           step.name, passed ? 1 : 0, static_cast<unsigned>(trace.commands),
                           static_cast<unsigned>(trace.first), static_cast<unsigned>(trace.last),
                           static_cast<unsigned>(trace.gaps), static_cast<unsigned>(trace.reads),
                           static_cast<unsigned>(records[0].logCount - logged));
        PrintLoggedSectors(records[0], logged);
        if (!passed) ++failed;
    }
    return failed;
}

}  // namespace check
