// The engine's all-area scan against the least a driver must do for the
// same READ VERIFY commands (wait for BSY to clear, the task file, the
// command, wait, the status), both through the same port code; the same
// commands through the command layer alone; and the command layer's own
// port accesses with nothing around them (its protocol's floor).  One kind a
// boot.  The first round runs behind the media watch, which counts the port
// accesses a command by kind and takes a digest of their sequence; the timed
// rounds after it reach the ports as the TALQ kernel does, with nothing in
// front of the PC backend.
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

// The same commands with the command layer's port accesses alone.
uint32_t ProtocolScan(uint32_t sectors) {
    uint32_t failed = 0;
    for (uint32_t lba = 0; lba < sectors;) {
        const uint32_t left = sectors - lba;
        const uint32_t count = left < kSectorsPerCommand ? left : kSectorsPerCommand;
        if (!ProtocolCommand(kCmdReadVerify, lba, static_cast<uint8_t>(count))) ++failed;
        lba += count;
    }
    return failed;
}

void PrintRound(const char* kind, int round, uint32_t commands, uint32_t failed) {
    platform::DosPrint("bench %s round %d: %u commands, %u failed\n", kind, round,
                       static_cast<unsigned>(commands), static_cast<unsigned>(failed));
}

// `count` over `commands` with one decimal: "14.0 port accesses".
void PrintPerCommand(uint32_t count, uint32_t commands, const char* what) {
    platform::DosPrint("%u.%u %s", static_cast<unsigned>(count / commands),
                       static_cast<unsigned>(uint64_t{count} * 10 / commands % 10), what);
}

uint32_t Scan(const char* kind, CTalq* talq) {
    if (std::strcmp(kind, "bare") == 0) return BareScan(talq->totalSectors);
    if (std::strcmp(kind, "layer") == 0) return IssueScan(talq, talq->totalSectors);
    if (std::strcmp(kind, "floor") == 0) return ProtocolScan(talq->totalSectors);
    return talq->ScanAllArea(0) ? 0 : 1;
}

}  // namespace

// A counted round, then `timedRounds` more over the whole drive.  The host
// takes the emulator's CPU time of a boot with no timed round off that of
// one with them, so the boot, the preparation and the counted round fall
// out, and the guest keeps no time of its own.
int RunScanBench(const char* kind, int timedRounds) {
    platform::Backend& pc = platform::Machine();
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    if (std::strcmp(kind, "bare") != 0 && std::strcmp(kind, "floor") != 0 &&
        std::strcmp(kind, "layer") != 0 && std::strcmp(kind, "engine") != 0) {
        platform::DosPrint("bench %s: bare, floor, layer or engine\n", kind);
        return 2;
    }
    const uint32_t commands = (talq->totalSectors + kSectorsPerCommand - 1) / kSectorsPerCommand;
    watch->trace = VerifyTrace();
    const uint32_t failed = Scan(kind, talq);
    platform::DosPrint("bench %s counted: %u commands, %u failed, ", kind,
                       static_cast<unsigned>(commands), static_cast<unsigned>(failed));
    const VerifyTrace& trace = watch->trace;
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
    platform::Install(&pc);
    for (int round = 1; round <= timedRounds; ++round) {
        PrintRound(kind, round, commands, Scan(kind, talq));
    }
    platform::Install(watch);
    return 0;
}

}  // namespace check
