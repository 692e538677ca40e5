// One READ SECTORS of 256 sectors at position 0, its blocks moved as they
// come, with the tick counter read only before and after: however long the
// drive takes, the counter must account for all of it.
#include "ata/ata_registers.h"
#include "pc_kernel/check/check.h"
#include "pc_kernel/scan/primary_channel.h"
#include "platform/platform.h"

namespace check {
namespace {

constexpr uint8_t kCmdReadSectors = 0x20;
constexpr uint32_t kBlocks = 256;

// The blocks moved; stops at an error or a block the drive did not offer.
uint32_t ReadAllBlocks() {
    static uint32_t sector[ata::kDwordsPerSector];
    scan::SendCommand(kCmdReadSectors, 0, 0);  // a count of 0: 256 sectors
    uint32_t blocks = 0;
    while (blocks < kBlocks) {
        const uint8_t status = scan::WaitNotBusy();
        if ((status & ata::kStatusErr) || !(status & ata::kStatusDrq)) break;
        platform::InDwords(ata::CommandPort(0, ata::kRegData), sector, ata::kDwordsPerSector);
        ++blocks;
        for (int i = 0; i < 4; ++i) platform::InByte(ata::ControlPort(0));
    }
    platform::InByte(ata::CommandPort(0, ata::kRegStatusCommand));
    return blocks;
}

}  // namespace

int RunClockCheck() {
    const uint32_t start = platform::BiosTickCount();
    platform::DosPrint("clock start %u\n", static_cast<unsigned>(start));
    const uint32_t blocks = ReadAllBlocks();
    const uint32_t end = platform::BiosTickCount();
    platform::DosPrint("clock end %u blocks %u elapsed_ms %u\n", static_cast<unsigned>(end),
                       static_cast<unsigned>(blocks), static_cast<unsigned>(TicksToMs(start, end)));
    return blocks == kBlocks ? 0 : 1;
}

}  // namespace check
