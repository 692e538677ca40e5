// What the host sees of the program's work on the drives, from what crossed
// the channels (the machine's command watcher), as a bus analyser would, the
// same for a simulated drive and a real one behind the pass-through: the
// positions the program addressed, the commands each took with their ends,
// the drive's IDENTIFY answer, the record each drive was sent and accepted,
// and every user sector written.  A command a busy drive ignored was never
// sent, and nothing here depends on how much of the trace the machine keeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/drive/command_trace.h"

namespace host {

// A WRITE command to user sectors.
struct SectorWrite {
    uint32_t lba = 0;
    uint32_t sectors = 0;
    // The test whose bad blocks the write restores: "quick" or
    // "comprehensive" (a write before any record of the drive: "none").
    std::string restoration;
    bool ended = false;
    bool accepted = false;  // ended without ERR or DF
};

// The texts of an IDENTIFY DEVICE answer as the drive gave them (blank
// padded to 40, 20 and 8 characters).
struct IdentifyTexts {
    std::string model;
    std::string serial;
    std::string firmware;
};

// The record a drive accepted: the data of its last successful record write.
struct SentRecord {
    bool extended = false;  // 64h (the log area) rather than FDh (the compact sector)
    std::vector<uint8_t> bytes;
};

struct DriveActivity {
    bool addressed = false;  // the program selected the position
    // Sequence numbers of commands (1, 2, ... over the run; 0: none yet).
    uint64_t lastTestCommand = 0;   // media, SMART, buffer or seek command
    uint64_t firstRecordWrite = 0;  // 64h or FDh
    uint64_t lastRecordWrite = 0;
    bool lastRecordWriteOk = false;  // the last 64h / FDh ended without ERR or DF
    bool identified = false;         // an IDENTIFY DEVICE answered with its data
    IdentifyTexts identify;
    bool recordSent = false;
    SentRecord record;
    std::vector<SectorWrite> writes;
    bool Tested() const { return lastTestCommand != 0; }
};

class CommandWatch : public sim::CommandObserver {
public:
    void Addressed(int position) override;
    bool Started(const sim::TraceEntry& started) override;
    void DataWord(int position, uint16_t word) override;
    void Ended(const sim::TraceEntry& ended) override;

    const DriveActivity& Drive(int position) const { return drives_[position]; }
    // The position the last command went to (-1 before any command).
    int LastPosition() const { return lastPosition_; }
    // The position the program selected last (-1 before any).
    int LastAddressed() const { return lastAddressed_; }
    uint8_t LastCommand() const { return lastCommand_; }
    // The LBA of the last media command (READ, WRITE, VERIFY, SEEK).
    uint32_t LastLba() const { return lastLba_; }
    uint64_t MediaBytesCommanded() const { return mediaBytes_; }

private:
    // What the data words of a running command are kept for.
    enum class Capture : uint8_t { None, Identify, Record };
    struct Running {
        Capture capture = Capture::None;
        std::vector<uint16_t> words;
        // Since the position's last IDENTIFY (the start of a test): a record
        // was written (the QUICK TEST's), and a READ VERIFY came after the
        // first (the COMPREHENSIVE TEST's scan).
        bool recordSinceIdentify = false;
        bool scanAfterRecord = false;
    };
    void EndIdentify(DriveActivity& drive, const Running& running, const sim::TraceEntry& ended);
    void EndRecordWrite(DriveActivity& drive, const Running& running, const sim::TraceEntry& ended);

    std::array<DriveActivity, 4> drives_{};
    std::array<Running, 4> running_{};
    uint64_t commands_ = 0;
    int lastPosition_ = -1;
    int lastAddressed_ = -1;
    uint8_t lastCommand_ = 0;
    uint32_t lastLba_ = 0;
    uint64_t mediaBytes_ = 0;
};

}  // namespace host
