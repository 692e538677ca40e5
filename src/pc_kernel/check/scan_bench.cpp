// The engine's all-area scan against the least a driver must do for the
// same READ VERIFY commands (wait for BSY to clear, the task file, the
// command, wait, the status), both through the same port code, and the same
// commands through the command layer alone; one kind a boot, with the port
// accesses a command that the media watch counted.
#include <cstring>

#include "app/talq.h"
#include "ata/ata_registers.h"
#include "pc_kernel/check/check.h"
#include "pc_kernel/check/media_watch.h"
#include "pc_kernel/check/primary_channel.h"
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

constexpr int kRounds = 3;

void PrintRound(const char* kind, int round, uint32_t commands, uint32_t failed, uint32_t ports) {
    platform::DosPrint("bench %s round %d: %u commands, %u failed, %u.%u port accesses a command\n",
                       kind, round, static_cast<unsigned>(commands), static_cast<unsigned>(failed),
                       static_cast<unsigned>(ports / commands),
                       static_cast<unsigned>(uint64_t{ports} * 10 / commands % 10));
}

}  // namespace

// One kind of scan, kRounds times over the whole drive: the host measures
// the emulator's CPU time of a boot of each kind against one that only
// prepares the drive (`idle`), so the guest keeps no time of its own.
int RunScanBench(const char* kind) {
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    const uint32_t sectors = talq->totalSectors;
    const uint32_t commands = (sectors + kSectorsPerCommand - 1) / kSectorsPerCommand;
    const bool bare = std::strcmp(kind, "bare") == 0;
    const bool layer = std::strcmp(kind, "layer") == 0;
    const bool engine = std::strcmp(kind, "engine") == 0;
    if (!bare && !layer && !engine) {
        platform::DosPrint("bench %s: prepared only\n", kind);
        return 0;
    }
    for (int round = 1; round <= kRounds; ++round) {
        watch->trace = VerifyTrace();
        uint32_t failed = 0;
        if (bare) failed = BareScan(sectors);
        if (layer) failed = IssueScan(talq, sectors);
        if (engine) failed = talq->ScanAllArea(0) ? 0 : 1;
        PrintRound(kind, round, commands, failed, watch->trace.portAccesses);
    }
    return 0;
}

}  // namespace check
