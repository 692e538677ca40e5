/*
 * Records drive commands as they start and end, and passes them on to an observer and a watcher.
 * The running command of each position lives in its own slot, apart from the stored list, so it
 * can still be ended for the watcher when its stored entry was dropped or never kept. An index per
 * position links the two, and whatever removes entries must correct it.
 */
#include "sim/drive/command_trace.h"

#include "sim/drive/ata_registers.h"

namespace sim {

TraceEntry WrittenCommand(int position, const std::array<uint8_t, 8>& block, uint8_t opcode,
                          uint64_t nowNs) {
    TraceEntry entry;
    static_cast<platform::TaskFile&>(entry) = platform::TaskFile::FromBlock(block.data());
    entry.position = position;
    entry.command = opcode;
    entry.startNs = nowNs;
    return entry;
}

void CommandTrace::Clear() {
    entries_.clear();
    // Without this a later End() would write through an index into the emptied list.
    for (int64_t& stored : stored_) stored = -1;
    dropped_ = 0;
}

void CommandTrace::Keep(bool keep) {
    keep_ = keep;
    if (keep) return;
    Clear();
    entries_.shrink_to_fit();
}

void CommandTrace::MakeRoom() {
    if (entries_.size() < capacity_) return;
    const int64_t half = static_cast<int64_t>(capacity_ / 2);
    entries_.erase(entries_.begin(), entries_.begin() + half);
    dropped_ += static_cast<uint64_t>(half);
    // Indexes follow the entries down: with capacity 65536, index 40000 becomes 7232, while 100
    // was in the dropped half and becomes -1.
    for (int64_t& stored : stored_) stored = stored >= half ? stored - half : -1;
}

void CommandTrace::Begin(const TraceEntry& started) {
    const int position = started.position;
    open_[position] = true;
    words_[position] = 0;
    running_[position] = started;
    const TraceEntry* shown = &running_[position];
    if (keep_) {
        // Must come before the index is taken, since making room shortens the list.
        MakeRoom();
        stored_[position] = static_cast<int64_t>(entries_.size());
        entries_.push_back(started);
        shown = &entries_.back();
    }
    if (observer_) observer_(*shown);
    wantsWords_[position] = watcher_ != nullptr && watcher_->Started(*shown);
}

void CommandTrace::Ignored(const TraceEntry& written) {
    if (!keep_) return;
    MakeRoom();
    entries_.push_back(written);
}

void CommandTrace::End(int position, uint64_t endNs, uint8_t status, uint8_t error) {
    if (!open_[position]) return;
    TraceEntry& entry = running_[position];
    entry.endNs = endNs;
    entry.ended = true;
    entry.status = status;
    entry.error = error;
    // Whole blocks only: a long transfer of 260 words gives 260 / 256 = 1.
    entry.sectors = words_[position] / 256;
    open_[position] = false;
    if (stored_[position] >= 0) entries_[static_cast<size_t>(stored_[position])] = entry;
    stored_[position] = -1;
    if (watcher_ == nullptr) return;
    // The end a data word read brought is shown after the word.
    endHeld_[position] = reading_[position];
    if (!endHeld_[position]) watcher_->Ended(entry);
}

void CommandTrace::ShowWordRead(int position, uint16_t word) {
    reading_[position] = false;
    if (wantsWords_[position]) watcher_->DataWord(position, word);
    if (!endHeld_[position]) return;
    endHeld_[position] = false;
    if (watcher_ != nullptr) watcher_->Ended(running_[position]);
}

void CommandTrace::WordsRead(int position, const uint8_t* bytes, size_t words) {
    if (!reading_[position]) return;
    const auto word = [bytes](size_t i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    if (wantsWords_[position]) {
        // Stops one short, leaving the last word to ShowWordRead(); `words` must be at least 1.
        for (size_t i = 0; i + 1 < words; ++i) watcher_->DataWord(position, word(i));
    }
    // The last word shows an end the read brought after it.
    ShowWordRead(position, word(words - 1));
}

void CommandTrace::Reset(int position, uint64_t nowNs) {
    // Clearing bit 0 gives the channel's master: 3 becomes 2, 1 becomes 0.
    const int master = position & ~1;
    for (int cut = master; cut <= master + 1; ++cut) {
        // Closed without Ended(), so a later End() returns early and the stored entry keeps
        // `ended` false.
        open_[cut] = false;
        stored_[cut] = -1;
        reading_[cut] = false;
        endHeld_[cut] = false;
    }
    if (!keep_) return;
    MakeRoom();
    TraceEntry reset;
    reset.kind = TraceEntry::Kind::Reset;
    reset.position = master;
    reset.startNs = nowNs;
    reset.endNs = nowNs;
    reset.ended = true;
    entries_.push_back(reset);
}

}  // namespace sim
