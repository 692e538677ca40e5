#include "support/bench_machine.h"

namespace test {
namespace {

// The legacy channels' command blocks and device control registers.
constexpr uint16_t kCommandBlock[2] = {0x1F0, 0x170};
constexpr uint16_t kDeviceControl[2] = {0x3F6, 0x376};
constexpr uint16_t kCommandRegister = 7;
constexpr uint8_t kSrst = 0x04;

}  // namespace

void TracingMachine::OutByte(uint16_t port, uint8_t value) {
    if (firstWrites.size() < 16) firstWrites.push_back({port, value});
    for (uint8_t channel = 0; channel < 2; ++channel) {
        if (port == kDeviceControl[channel] && (value & kSrst)) ++resets[channel];
        const uint16_t base = kCommandBlock[channel];
        if (port <= base || port > base + kCommandRegister) continue;
        auto& r = latched_[channel];
        r[port - base] = value;
        if (port - base == kCommandRegister) {
            commands.push_back({channel, r[1], r[2], r[3], r[4], r[5], r[6], value, GetClock().Now()});
            lastCommand_[channel] = static_cast<int>(commands.size()) - 1;
            if (onCommand) onCommand(commands.back());
        }
    }
    sim::Machine::OutByte(port, value);
}

void TracingMachine::CountData(uint16_t port, uint32_t bytes) {
    for (int channel = 0; channel < 2; ++channel) {
        const int last = lastCommand_[channel];
        if (port == kCommandBlock[channel] && last >= 0 && last < static_cast<int>(commands.size())) {
            commands[last].dataBytes += bytes;
        }
    }
}

uint16_t TracingMachine::InWord(uint16_t port) {
    CountData(port, 2);
    return sim::Machine::InWord(port);
}

void TracingMachine::OutWord(uint16_t port, uint16_t value) {
    CountData(port, 2);
    sim::Machine::OutWord(port, value);
}

void* TracingMachine::Allocate(size_t bytes) {
    if (allocationsLeft == 0) return nullptr;
    if (allocationsLeft > 0) --allocationsLeft;
    return sim::Machine::Allocate(bytes);
}

std::vector<SentCommand> TracingMachine::Sent(uint8_t opcode) const {
    std::vector<SentCommand> found;
    for (const SentCommand& c : commands) {
        if (c.command == opcode) found.push_back(c);
    }
    return found;
}

std::vector<uint8_t> TracingMachine::Opcodes() const {
    std::vector<uint8_t> opcodes;
    for (const SentCommand& c : commands) opcodes.push_back(c.command);
    return opcodes;
}

}  // namespace test
