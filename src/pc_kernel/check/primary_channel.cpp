/*
 * Sends a command to device 0 through the ports and polls for its end. SendCommand does not wait
 * for completion, so a caller follows it with WaitNotBusy and judges the status itself.
 */
#include "pc_kernel/check/primary_channel.h"

#include "ata/ata_registers.h"
#include "platform/platform.h"
#include "platform/task_file.h"

namespace check {
namespace {

constexpr uint32_t kBusyPolls = 400000000;

uint16_t Port(uint16_t offset) { return ata::CommandPort(0, offset); }

}  // namespace

uint8_t WaitNotBusy() {
    // Starting as busy forces at least one read; BSY still set in the result means the polls ran
    // out.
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
    platform::OutByte(Port(ata::kRegSectorCount), count);
    platform::OutByte(Port(ata::kRegLbaLow), block.lbaLow);
    platform::OutByte(Port(ata::kRegLbaMid), block.lbaMid);
    platform::OutByte(Port(ata::kRegLbaHigh), block.lbaHigh);
    platform::OutByte(Port(ata::kRegDevice), block.device);
    // Writing this register starts the command, so it comes last.
    platform::OutByte(Port(ata::kRegStatusCommand), opcode);
    for (int i = 0; i < 4; ++i) platform::InByte(ata::ControlPort(0));
}

}  // namespace check
