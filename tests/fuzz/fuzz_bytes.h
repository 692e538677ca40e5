// The fuzzer's input read front to back as the answers of a drive: single
// bytes for choices, whole sectors for data.  Past the end every byte is 0,
// so a short input still gives a complete (zero-filled) answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // `count` bytes, zero-filled where the input ends.
    std::vector<uint8_t> Bytes(size_t count) {
        std::vector<uint8_t> out(count, 0);
        for (size_t i = 0; i < count && pos_ < size_; ++i) out[i] = data_[pos_++];
        return out;
    }

    std::vector<uint8_t> Sectors(size_t count) { return Bytes(count * kSectorBytes); }

    size_t Left() const { return size_ - pos_; }

    static constexpr size_t kSectorBytes = 512;

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
