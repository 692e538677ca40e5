// The machine's record of the commands the host issued to its drives, for
// tests to read instead of watching the ports themselves.
//
// An entry holds the command block as the host last wrote it when it wrote
// the command register, the position that took the command, the machine
// time the command started and ended, the status and error registers at
// its end, and the sectors that crossed the data port.  A simulated drive
// ends its entry when the command ends (the end of BSY, or the host reading
// the last word of a data-in command); for another kind of device (a real
// drive) the entry ends at the first status read showing neither BSY nor
// DRQ.  A command cut short by a reset, or ignored because the drive was
// busy, stays without an end.  A software reset pulse (SRST set, then
// cleared) is an entry of its own.
//
// The record keeps the newest kCapacity entries (or as many as
// SetCapacity() asks for); when it is full the oldest half is dropped
// (Dropped() tells how many), so a long scan costs a bounded amount of
// memory and one store per command.  A program that never reads it (talq
// gathers what it needs through a watcher) turns it off with Keep(false):
// nothing is stored then, and the observer and the watcher see the same.
//
// An observer, when set, sees each command's entry as the command starts:
// after the entry is recorded and before the drive acts on the command (so
// a test can picture the screen as each command goes out).  Ignored
// commands and resets are not shown to it.
//
// A watcher (CommandObserver) follows the channels as a bus analyser
// would, whatever the trace keeps: each device register write naming a
// position, each command a device took as it starts and as it ends, and
// each data word of it.  It needs no stored entry, so it sees a whole run
// however small the trace's capacity.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/task_file.h"

namespace sim {

// The command block as written is the entry's TaskFile part (Lba28() and
// Count() decode it).
struct TraceEntry : platform::TaskFile {
    enum class Kind : uint8_t { Command, Reset };
    Kind kind = Kind::Command;
    int position = 0;  // 0..3; a reset: the channel's master position (0 or 2)
    // Machine time in nanoseconds.
    uint64_t startNs = 0;
    uint64_t endNs = 0;
    bool ended = false;
    // At the end of the command.
    uint8_t status = 0;
    uint8_t error = 0;
    uint32_t sectors = 0;  // 512-byte blocks moved through the data port (long: 1)
};

// The entry of command `opcode` written at `nowNs` to `position`, with the
// command block registers by their offsets (1 features .. 6 device).
TraceEntry WrittenCommand(int position, const std::array<uint8_t, 8>& block, uint8_t opcode,
                          uint64_t nowNs);

class CommandObserver {
public:
    virtual ~CommandObserver() = default;
    // The host wrote a device register that selects `position`, or read
    // that position's registers for the first time.
    virtual void Addressed(int position) = 0;
    // A command the device took, before it acts on it; a command the device
    // ignored (it was busy) is never shown.  Returns whether the watcher
    // wants the command's data words (most commands' data is of no interest
    // and costs a call a word).
    virtual bool Started(const TraceEntry& started) = 0;
    // One 16-bit word of the running command of `position` crossed the data
    // port (in interface order: the low byte first); only for a command
    // whose Started() asked for them.
    virtual void DataWord(int position, uint16_t word) = 0;
    // The command's end, with its status and error; for a data-in command
    // after its last word.
    virtual void Ended(const TraceEntry& ended) = 0;
};

class CommandTrace {
public:
    static constexpr size_t kCapacity = 1 << 16;

    std::span<const TraceEntry> Entries() const { return entries_; }
    // Empties the record; commands running now are still ended for the
    // observer and the watcher.
    void Clear();
    // Whether entries are stored at all (they are unless turned off); off
    // also empties the record.
    void Keep(bool keep);
    uint64_t Dropped() const { return dropped_; }
    // Keeps up to `entries` (at least 2) from now on.
    void SetCapacity(size_t entries) { capacity_ = entries < 2 ? 2 : entries; }
    using Observer = std::function<void(const TraceEntry& started)>;
    // Replaces the observer; an empty one stops the calls.
    void Observe(Observer observer) { observer_ = std::move(observer); }
    // Replaces the watcher; null stops the calls.  A new watcher sees the
    // data of the commands that start after it.
    void Watch(CommandObserver* watcher) {
        watcher_ = watcher;
        for (bool& wants : wantsWords_) wants = false;
    }

    // --- Recording (the channels and drives).
    void Begin(const TraceEntry& started);
    // A command the device did not take (it was busy): kept, never ended.
    void Ignored(const TraceEntry& written);
    // Ends the open command of `position`, if any.
    void End(int position, uint64_t endNs, uint8_t status, uint8_t error);
    bool Open(int position) const { return open_[position]; }
    // The host reads a data word of `position`: counted now, shown with its
    // value by WordRead() once the device has given it (an end the read
    // brings is shown after the word).
    void WordComing(int position) {
        if (!open_[position]) return;
        ++words_[position];
        reading_[position] = true;
    }
    void WordRead(int position, uint16_t word) {
        if (reading_[position]) ShowWordRead(position, word);
    }
    // The same for `words` words read in one go (bytes low byte first).
    void WordsComing(int position, uint32_t words) {
        if (!open_[position]) return;
        words_[position] += words;
        reading_[position] = true;
    }
    void WordsRead(int position, const uint8_t* bytes, size_t words);
    // The host writes a data word of `position`.
    void WordWritten(int position, uint16_t word) {
        if (!open_[position]) return;
        ++words_[position];
        if (wantsWords_[position]) watcher_->DataWord(position, word);
    }
    void Addressed(int position) {
        if (watcher_ != nullptr) watcher_->Addressed(position);
    }
    void Reset(int position, uint64_t nowNs);

private:
    void MakeRoom();
    void ShowWordRead(int position, uint16_t word);

    std::vector<TraceEntry> entries_;
    size_t capacity_ = kCapacity;
    bool keep_ = true;
    Observer observer_;
    CommandObserver* watcher_ = nullptr;
    // The running command of each position, and where the record keeps it
    // (-1: not kept, or dropped).
    bool open_[4] = {};
    TraceEntry running_[4];
    int64_t stored_[4] = {-1, -1, -1, -1};
    bool wantsWords_[4] = {};  // the watcher asked for the running command's data
    uint32_t words_[4] = {};
    bool reading_[4] = {};  // a data word is on its way to the host
    // The end a data word read brought, shown to the watcher after the word.
    bool endHeld_[4] = {};
    uint64_t dropped_ = 0;
};

}  // namespace sim
