/*
 * Collects what the simulated drives return for their commands. Started opens an Answer and notes
 * its index under the drive's position, DataWord appends to the answer noted there, and Ended
 * fills in the returned registers and clears the note. Commands on different positions can
 * therefore overlap without mixing their data.
 */
#include "command_recorder.h"

#include "sim/drive/ata_registers.h"
#include "sim/drive/channel_device.h"

namespace fuzz {

CommandRecorder::CommandRecorder(sim::Machine& machine) : machine_(machine) {
    machine_.WatchCommands(this);
}

// The machine must outlive the recorder.
CommandRecorder::~CommandRecorder() { machine_.WatchCommands(nullptr); }

// A negative features matches any value. The pointers lead into answers and may dangle once
// another command is recorded.
std::vector<const Answer*> CommandRecorder::Find(uint8_t opcode, int features) const {
    std::vector<const Answer*> found;
    for (const Answer& a : answers) {
        if (a.command.command == opcode && (features < 0 || a.command.features == features)) {
            found.push_back(&a);
        }
    }
    return found;
}

bool CommandRecorder::Started(const sim::TraceEntry& started) {
    if (started.kind != sim::TraceEntry::Kind::Command) return false;
    Answer answer;
    answer.position = started.position;
    answer.command = started;
    answers.push_back(answer);
    // An index stays valid when answers grows and moves its elements; a pointer would not.
    running_[started.position] = static_cast<int>(answers.size()) - 1;
    return true;
}

void CommandRecorder::DataWord(int position, uint16_t word) {
    if (running_[position] < 0) return;
    std::vector<uint8_t>& data = answers[static_cast<size_t>(running_[position])].data;
    // Low byte first: 0x1234 is stored as 0x34, 0x12.
    data.push_back(static_cast<uint8_t>(word));
    data.push_back(static_cast<uint8_t>(word >> 8));
}

// The status and error come with the end; the other registers are read from
// the drive, which keeps them until its next command.
void CommandRecorder::Ended(const sim::TraceEntry& ended) {
    const int index = running_[ended.position];
    if (index < 0) return;
    // Cleared before the drive is looked up, so that later words are dropped even if there is
    // none.
    running_[ended.position] = -1;
    platform::ResultRegisters& returned = answers[static_cast<size_t>(index)].returned;
    returned.status = ended.status;
    returned.error = ended.error;
    const sim::ChannelDevice* drive = machine_.DriveAt(ended.position);
    if (drive == nullptr) return;
    returned.sectorCount = drive->ShadowRegister(sim::ata::kRegSectorCount);
    returned.lbaLow = drive->ShadowRegister(sim::ata::kRegLbaLow);
    returned.lbaMid = drive->ShadowRegister(sim::ata::kRegLbaMid);
    returned.lbaHigh = drive->ShadowRegister(sim::ata::kRegLbaHigh);
    returned.device = drive->ShadowRegister(sim::ata::kRegDevice);
}

}  // namespace fuzz
