// The engine's all-area scan against the least a driver must do for the
// same READ VERIFY commands (wait for BSY to clear, the task file, the
// command, wait, the status), both through the same port code, timed by the
// tick counter.
#include "app/talq.h"
#include "ata/ata_registers.h"
#include "platform/pc/check/check.h"
#include "platform/pc/check/media_watch.h"
#include "platform/pc/check/primary_channel.h"
#include "platform/platform.h"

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

}  // namespace

int RunScanBench() {
    MediaWatch* watch = nullptr;
    CTalq* talq = PrepareDrive(&watch);
    if (talq == nullptr) return 1;
    const uint32_t sectors = talq->totalSectors;

    const uint32_t commands = (sectors + kSectorsPerCommand - 1) / kSectorsPerCommand;

    watch->trace = VerifyTrace();
    uint32_t start = platform::BiosTickCount();
    const uint32_t failed = BareScan(sectors);
    const uint32_t bareMs = TicksToMs(start, platform::BiosTickCount());
    const uint32_t barePorts = watch->trace.portAccesses;

    watch->trace = VerifyTrace();
    start = platform::BiosTickCount();
    const bool passed = talq->ScanAllArea(0);
    const uint32_t engineMs = TicksToMs(start, platform::BiosTickCount());
    const uint32_t enginePorts = watch->trace.portAccesses;

    platform::DosPrint("bench bare %u ms, %u commands, %u failed, %u.%u port accesses a command\n",
                       static_cast<unsigned>(bareMs), static_cast<unsigned>(commands),
                       static_cast<unsigned>(failed), static_cast<unsigned>(barePorts / commands),
                       static_cast<unsigned>(barePorts * 10 / commands % 10));
    platform::DosPrint("bench engine %u ms, %u commands, passed %d, %u.%u port accesses a command\n",
                       static_cast<unsigned>(engineMs), static_cast<unsigned>(watch->trace.commands),
                       passed ? 1 : 0, static_cast<unsigned>(enginePorts / commands),
                       static_cast<unsigned>(enginePorts * 10 / commands % 10));
    if (bareMs == 0) return 1;  // too small a drive to time
    platform::DosPrint("bench ratio %u.%02u\n", static_cast<unsigned>(engineMs / bareMs),
                       static_cast<unsigned>(engineMs * 100 / bareMs % 100));
    return 0;
}

}  // namespace check
