#include "pc_kernel/scan/primary_channel.h"

#include "ata/ata_registers.h"
#include "platform/platform.h"
#include "platform/task_file.h"

namespace scan {
namespace {

constexpr uint32_t kBusyPolls = 400000000;

uint16_t Port(uint16_t offset) { return ata::CommandPort(0, offset); }

// Polls the status register (not the alternate status) until the device
// accepts a command, a bounded number of times.
void WaitReady() {
    uint8_t status = 0;
    for (uint32_t i = 0; i < kBusyPolls && (status & ata::kReadyMask) != ata::kReadyValue; ++i) {
        status = platform::InByte(Port(ata::kRegStatusCommand));
    }
}

// The 400 ns a device may take to show BSY after a select or a command,
// unrolled as the command layer's.
void LetStatusSettle() {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) platform::InByte(ata::ControlPort(0));
}

// The sector count, the address and the command; the device register
// again, as the address's top bits are in it.
[[gnu::always_inline]] inline void WriteCommand(const platform::TaskFile& block, uint8_t count,
                                                uint8_t opcode) {
    platform::OutByte(Port(ata::kRegSectorCount), count);
    platform::OutByte(Port(ata::kRegLbaLow), block.lbaLow);
    platform::OutByte(Port(ata::kRegLbaMid), block.lbaMid);
    platform::OutByte(Port(ata::kRegLbaHigh), block.lbaHigh);
    platform::OutByte(Port(ata::kRegDevice), block.device);
    platform::OutByte(Port(ata::kRegStatusCommand), opcode);
}

}  // namespace

uint8_t WaitNotBusy() {
    uint8_t status = ata::kStatusBsy;
    for (uint32_t i = 0; i < kBusyPolls && (status & ata::kStatusBsy); ++i) {
        status = platform::InByte(ata::ControlPort(0));
    }
    return status;
}

void SendCommand(uint8_t opcode, uint32_t lba, uint8_t count) {
    platform::TaskFile block;
    block.device = ata::kDeviceLbaBase;
    block.SetLba28(lba);
    platform::OutByte(Port(ata::kRegDevice), block.device);
    WaitNotBusy();
    WriteCommand(block, count, opcode);
    for (int i = 0; i < 4; ++i) platform::InByte(ata::ControlPort(0));
}

bool ProtocolCommand(uint8_t opcode, uint32_t lba, uint8_t count) {
    platform::TaskFile block;
    block.device = ata::kDeviceLbaBase;
    block.SetLba28(lba);
    WaitNotBusy();
    platform::OutByte(Port(ata::kRegDevice), block.device);
    LetStatusSettle();
    WaitReady();
    platform::OutByte(Port(ata::kRegErrorFeatures), 0);
    WriteCommand(block, count, opcode);
    LetStatusSettle();
    WaitNotBusy();
    if (platform::InByte(Port(ata::kRegStatusCommand)) & ata::kStatusErr) return false;
    platform::InByte(Port(ata::kRegStatusCommand));
    platform::InByte(Port(ata::kRegDevice));
    platform::InByte(Port(ata::kRegLbaHigh));
    platform::InByte(Port(ata::kRegLbaMid));
    platform::InByte(Port(ata::kRegLbaLow));
    platform::InByte(Port(ata::kRegSectorCount));
    platform::InByte(Port(ata::kRegErrorFeatures));
    platform::InByte(ata::ControlPort(0));
    return true;
}

}  // namespace scan
