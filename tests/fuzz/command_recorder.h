// What each ATA command of a run was and what the drive answered, taken
// from the machine's command watcher (the commands the drives took, as they
// start and end, and the data words that crossed the data port): the seed
// generator turns these answers into the fuzz harnesses' inputs, and the
// harnesses check what the program sent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/task_file.h"
#include "sim/pc/machine.h"

namespace fuzz {

struct Answer {
    int position = 0;
    platform::TaskFile command;  // as the host wrote it
    // The words that crossed the data port, low byte first: the drive's for
    // a data-in command, the host's for a data-out one.
    std::vector<uint8_t> data;
    platform::ResultRegisters returned;  // as the drive left them at the end
};

class CommandRecorder final : public sim::CommandObserver {
public:
    // Watches `machine` for as long as it lives.
    explicit CommandRecorder(sim::Machine& machine);
    ~CommandRecorder() override;
    CommandRecorder(const CommandRecorder&) = delete;
    CommandRecorder& operator=(const CommandRecorder&) = delete;

    std::vector<Answer> answers;

    // The answers to `opcode` (and, unless negative, `features`) in order.
    std::vector<const Answer*> Find(uint8_t opcode, int features = -1) const;

    void Addressed(int) override {}
    bool Started(const sim::TraceEntry& started) override;  // wants every command's data
    void DataWord(int position, uint16_t word) override;
    void Ended(const sim::TraceEntry& ended) override;

private:
    sim::Machine& machine_;
    int running_[4] = {-1, -1, -1, -1};  // the answer of each position's running command
};

}  // namespace fuzz
