// The engine's all-area scan against the least a driver must do for the
// same READ VERIFY commands (wait for BSY to clear, the task file, the
// command, wait, the status), both through the same port code, timed by the
// time-stamp counter.
#include "app/talq.h"
#include "ata/ata_registers.h"
#include "pc_kernel/check/check.h"
#include "pc_kernel/check/media_watch.h"
#include "pc_kernel/check/primary_channel.h"
#include "platform/pc/ports.h"
#include "platform/platform.h"
#include "platform/task_file.h"

namespace check {
namespace {

constexpr uint8_t kCmdReadVerify = 0x40;
constexpr uint32_t kSectorsPerCommand = 256;

// The commands of a whole-drive scan; the number that failed.
uint32_t BareScan(uint32_t sectors) {
    uint32_t failed = 0;
    for (uint32_t lba = 0; lba < sectors;) {
        const uint32_t left = sectors - lba;
        const uint32_t count = left < kSectorsPerCommand ? left : kSectorsPerCommand;
        SendCommand(kCmdReadVerify, lba, static_cast<uint8_t>(count));
        WaitNotBusy();
        if (platform::InByte(ata::CommandPort(0, ata::kRegStatusCommand)) & ata::kStatusErr) {
            ++failed;
        }
        lba += count;
    }
    return failed;
}

// The same commands through the command layer alone, without the scan
// around it: what the register protocol costs apart from the scan's polling
// and progress.
uint32_t IssueScan(CTalq* talq, uint32_t sectors) {
    uint32_t failed = 0;
    for (uint32_t lba = 0; lba < sectors;) {
        const uint32_t left = sectors - lba;
        const uint32_t count = left < kSectorsPerCommand ? left : kSectorsPerCommand;
        platform::TaskFile block;
        block.device = ata::kDeviceLbaBase;
        block.SetLba28(lba);
        talq->LoadTaskFile(0, static_cast<uint8_t>(count), block.lbaLow, block.lbaMid,
                           block.lbaHigh, block.device, kCmdReadVerify);
        if (!talq->IssueCommand(0, CAta::NonData)) ++failed;
        lba += count;
    }
    return failed;
}

// Cycles a command: the tick counter's 55 ms steps are too coarse for a
// scan of a few hundred milliseconds, the time-stamp counter is not.
uint32_t CyclesPerCommand(uint64_t start, uint32_t commands) {
    return static_cast<uint32_t>((pc::ReadTsc() - start) / commands);
}

constexpr int kRounds = 5;

}  // namespace

// Rounds alternate the two loops, so a slow stretch of the host slows both
// alike; the ratio of each round and the best of each loop are printed.
int RunScanBench() {
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    const uint32_t sectors = talq->totalSectors;
    const uint32_t commands = (sectors + kSectorsPerCommand - 1) / kSectorsPerCommand;

    uint32_t bestBare = UINT32_MAX;
    uint32_t bestEngine = UINT32_MAX;
    for (int round = 1; round <= kRounds; ++round) {
        watch->trace = VerifyTrace();
        uint64_t start = pc::ReadTsc();
        const uint32_t failed = BareScan(sectors);
        const uint32_t bare = CyclesPerCommand(start, commands);
        const uint32_t barePorts = watch->trace.portAccesses;

        start = pc::ReadTsc();
        IssueScan(talq, sectors);
        const uint32_t issue = CyclesPerCommand(start, commands);

        watch->trace = VerifyTrace();
        start = pc::ReadTsc();
        const bool passed = talq->ScanAllArea(0);
        const uint32_t engine = CyclesPerCommand(start, commands);
        const uint32_t enginePorts = watch->trace.portAccesses;

        platform::DosPrint("bench round %d: bare %u cycles a command (%u failed, %u.%u port accesses), "
                           "command layer %u, engine %u cycles a command (passed %d, %u.%u port accesses), ratio %u.%02u\n",
                           round, static_cast<unsigned>(bare), static_cast<unsigned>(failed),
                           static_cast<unsigned>(barePorts / commands),
                           static_cast<unsigned>(barePorts * 10 / commands % 10),
                           static_cast<unsigned>(issue), static_cast<unsigned>(engine), passed ? 1 : 0,
                           static_cast<unsigned>(enginePorts / commands),
                           static_cast<unsigned>(enginePorts * 10 / commands % 10),
                           static_cast<unsigned>(engine / bare),
                           static_cast<unsigned>(uint64_t{engine} * 100 / bare % 100));
        if (bare < bestBare) bestBare = bare;
        if (engine < bestEngine) bestEngine = engine;
    }
    platform::DosPrint("bench %u commands, best bare %u, best engine %u cycles a command, ratio %u.%02u\n",
                       static_cast<unsigned>(commands), static_cast<unsigned>(bestBare),
                       static_cast<unsigned>(bestEngine),
                       static_cast<unsigned>(bestEngine / bestBare),
                       static_cast<unsigned>(uint64_t{bestEngine} * 100 / bestBare % 100));
    return 0;
}

}  // namespace check
