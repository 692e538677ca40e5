// The data phase of a simulated drive's command: the blocks it moves, the
// block being moved word by word, and the handler that fills or takes each
// block.  The drive's state machine raises DRQ and holds BSY around it; the
// words move here, inline, as the channel reads or writes the data port.
//
// The words hold the bytes as on the interface (byte 0 is the low byte of
// word 0), which is how a little-endian host keeps them: a block moves as
// it is.  Words 256-259 carry the ECC bytes of a long transfer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sim/drive/drive_command.h"

namespace sim {

static_assert(std::endian::native == std::endian::little);

class DataPhase {
public:
    static constexpr uint16_t kMaxBlockWords = 260;

    // A phase of `blocks` blocks of `words` words, `blockNs` of media time
    // between blocks; `firstBlockNs` is the busy time after the first block
    // of a data-out phase.
    void Begin(uint32_t blocks, uint64_t blockNs, uint64_t firstBlockNs, BlockHandler handler,
               uint16_t words) {
        blocks_ = blocks;
        blockIndex_ = 0;
        blockNs_ = blockNs;
        firstBlockNs_ = firstBlockNs;
        handler_ = handler;
        wordsPerBlock_ = words;
    }

    // --- The block on the bus.
    // The block is ready to move from its first word.
    void RestartBlock() { wordIndex_ = 0; }
    size_t WordsLeft() const { return static_cast<size_t>(wordsPerBlock_ - wordIndex_); }
    bool BlockMoved() const { return wordIndex_ == wordsPerBlock_; }
    uint16_t TakeWord() { return words_[wordIndex_++]; }
    void PutWord(uint16_t value) { words_[wordIndex_++] = value; }
    // `words` words (at most WordsLeft()) as bytes.
    void TakeWords(uint8_t* bytes, size_t words) {
        std::memcpy(bytes, &words_[wordIndex_], words * 2);
        wordIndex_ = static_cast<uint16_t>(wordIndex_ + words);
    }

    // --- The blocks.
    uint32_t Block() const { return blockIndex_; }  // blocks moved so far
    uint32_t Blocks() const { return blocks_; }
    // The block moved; true when it was the last.
    bool NextBlock() { return ++blockIndex_ == blocks_; }
    // Busy time before the block after this one can move.
    uint64_t BlockNs() const { return blockNs_; }
    uint64_t DataOutBlockNs() const { return blockIndex_ == 0 ? firstBlockNs_ : blockNs_; }
    BlockHandler Handler() const { return handler_; }

    // --- For block handlers and fault rules: the block's contents.
    std::array<uint16_t, kMaxBlockWords>& Words() { return words_; }
    uint16_t BlockWords() const { return wordsPerBlock_; }
    void PutBlockBytes(const uint8_t* bytes, size_t count) {
        std::memcpy(words_.data(), bytes, count & ~size_t{1});
    }
    void GetBlockBytes(uint8_t* bytes, size_t count) const {
        std::memcpy(bytes, words_.data(), count & ~size_t{1});
    }

private:
    std::array<uint16_t, kMaxBlockWords> words_{};
    uint16_t wordsPerBlock_ = 256;
    uint16_t wordIndex_ = 0;
    uint32_t blocks_ = 0;
    uint32_t blockIndex_ = 0;
    uint64_t blockNs_ = 0;
    uint64_t firstBlockNs_ = 0;
    BlockHandler handler_ = nullptr;
};

}  // namespace sim
