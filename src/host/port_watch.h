// What the host sees of the program's work on the drives from the ATA ports
// alone, as a bus analyser would: the commands each position receives, the
// address of the last media command, the bytes commanded, and whether each
// record write ended without an error.  The machine stays as it is; the
// watch only looks at the values going through its ports.
#pragma once

#include <array>
#include <cstdint>

#include "sim/pc/machine.h"

namespace host {

struct DriveActivity {
    // Sequence numbers of commands (1, 2, ... over the run; 0: none yet).
    uint64_t lastTestCommand = 0;    // media, SMART, buffer or seek command
    uint64_t firstRecordWrite = 0;   // 64h or FDh
    uint64_t lastRecordWrite = 0;
    bool recordWritePending = false;
    bool lastRecordWriteOk = false;  // the last 64h / FDh ended without ERR or DF
    bool Tested() const { return lastTestCommand != 0; }
};

class PortWatch {
public:
    void Written(uint16_t port, uint8_t value);
    void Read(uint16_t port, uint8_t value);

    const DriveActivity& Drive(int position) const { return drives_[position]; }
    // The position the last command went to (-1 before any command).
    int LastPosition() const { return lastPosition_; }
    uint8_t LastCommand() const { return lastCommand_; }
    // The LBA of the last media command (READ, WRITE, VERIFY, SEEK).
    uint32_t LastLba() const { return lastLba_; }
    uint64_t MediaBytesCommanded() const { return mediaBytes_; }

private:
    struct ChannelRegisters {
        uint8_t sectorCount = 0;
        uint8_t lba[3] = {0, 0, 0};
        uint8_t device = 0;
    };
    int SelectedPosition(int channel) const;
    void Command(int channel, uint8_t opcode);
    void Status(int channel, uint8_t status);

    std::array<ChannelRegisters, 2> channels_{};
    std::array<DriveActivity, 4> drives_{};
    uint64_t commands_ = 0;
    int lastPosition_ = -1;
    uint8_t lastCommand_ = 0;
    uint32_t lastLba_ = 0;
    uint64_t mediaBytes_ = 0;
};

// The simulated PC with a watch on its ATA ports.
class WatchedMachine : public sim::Machine {
public:
    explicit WatchedMachine(const sim::MachineConfig& config, const sim::MachineOptions& options = {})
        : sim::Machine(config, options) {}
    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    const PortWatch& Watch() const { return watch_; }

private:
    PortWatch watch_;
};

}  // namespace host
