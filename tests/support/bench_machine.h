// A simulated PC that notes what the system sent to its drives: every
// command block (registers as written, in order, with the machine time of
// the command register write and the data bytes that crossed the data port
// for it) and every software reset pulsed on a channel; and memory that can
// run out after a given number of allocations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sim/pc/machine.h"

namespace test {

struct SentCommand {
    uint8_t channel;
    uint8_t features, sectorCount, lbaLow, lbaMid, lbaHigh, device, command;
    uint64_t timeNs;         // machine time of the command register write
    uint32_t dataBytes = 0;  // moved through the data port, either way

    uint32_t Lba() const {
        return (static_cast<uint32_t>(device & 0x0F) << 24) | (lbaHigh << 16) | (lbaMid << 8) |
               lbaLow;
    }
    uint32_t Count() const { return sectorCount == 0 ? 256u : sectorCount; }
};

class TracingMachine : public sim::Machine {
public:
    using sim::Machine::Machine;
    void OutByte(uint16_t port, uint8_t value) override;
    // The machine moves a doubleword as two words through these.
    uint16_t InWord(uint16_t port) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void* Allocate(size_t bytes) override;

    std::vector<SentCommand> commands;
    // The commands of one opcode, in the order sent.
    std::vector<SentCommand> Sent(uint8_t opcode) const;
    std::vector<uint8_t> Opcodes() const;
    // The first port writes after the log was last cleared (port, value).
    std::vector<std::pair<uint16_t, uint8_t>> firstWrites;
    // Software resets pulsed (SRST set in the device control register), per channel.
    std::array<int, 2> resets{};
    // Allocations that still succeed; negative: as many as memory allows.
    int allocationsLeft = -1;
    // Called as each command register is written, before the drive sees it.
    std::function<void(const SentCommand&)> onCommand;

private:
    void CountData(uint16_t port, uint32_t bytes);

    std::array<std::array<uint8_t, 8>, 2> latched_{};
    std::array<int, 2> lastCommand_ = {-1, -1};  // index into commands, per channel
};

}  // namespace test
