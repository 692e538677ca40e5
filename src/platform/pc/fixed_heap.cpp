/*
 * Hands out aligned memory from one caller-supplied area, with the bookkeeping kept inside the
 * area itself. Blocks lie end to end, so adding a block's size to its address gives the next
 * header, and the walks rely on those sizes always filling the area exactly. Allocation takes the
 * first free block that fits and splits it; release marks the block free and joins free
 * neighbours. An area too small to use leaves both bounds equal, which the walks check before
 * reading a header.
 */
#include "platform/pc/fixed_heap.h"

namespace pc {

// Every block starts with a header of kAlignment bytes, so payloads stay
// aligned; `size` counts the whole block, header included.
struct FixedHeap::Header {
    uint32_t size;
    uint32_t free;
    uint32_t magic;
    uint32_t reserved;
};

namespace {
constexpr uint32_t kMagic = 0x48454150;  // guards Release against stray pointers
constexpr size_t kHeaderBytes = sizeof(uint32_t) * 4;
static_assert(kHeaderBytes == FixedHeap::kAlignment);

size_t RoundUp(size_t value) {
    return (value + FixedHeap::kAlignment - 1) & ~(FixedHeap::kAlignment - 1);
}
}  // namespace

FixedHeap::FixedHeap(void* area, size_t bytes) {
    // The start rounds up and the end down: 100 bytes at 0x1004 become 0x1010 to 0x1060, one free
    // block of 80 bytes.
    uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(area));
    uintptr_t stop = (reinterpret_cast<uintptr_t>(area) + bytes) & ~(kAlignment - 1);
    begin_ = reinterpret_cast<uint8_t*>(start);
    end_ = stop > start ? reinterpret_cast<uint8_t*>(stop) : begin_;
    if (end_ - begin_ < static_cast<ptrdiff_t>(2 * kHeaderBytes)) {
        end_ = begin_;  // too small to hold anything
        return;
    }
    Header* whole = First();
    whole->size = static_cast<uint32_t>(end_ - begin_);
    whole->free = 1;
    whole->magic = kMagic;
}

FixedHeap::Header* FixedHeap::First() const { return reinterpret_cast<Header*>(begin_); }

FixedHeap::Header* FixedHeap::Next(Header* block) const {
    uint8_t* next = reinterpret_cast<uint8_t*>(block) + block->size;
    return next < end_ ? reinterpret_cast<Header*>(next) : nullptr;
}

// Compares addresses only, so a pointer into the middle of a block, or nullptr, matches nothing
// and is never dereferenced.
FixedHeap::Header* FixedHeap::Find(void* payload) const {
    if (begin_ == end_) return nullptr;
    for (Header* block = First(); block != nullptr; block = Next(block)) {
        if (reinterpret_cast<uint8_t*>(block) + kHeaderBytes == payload) return block;
    }
    return nullptr;
}

void* FixedHeap::Allocate(size_t bytes) {
    // Refusing oversized requests first also keeps the rounding below from wrapping around.
    if (begin_ == end_ || bytes > static_cast<size_t>(end_ - begin_)) return nullptr;
    const size_t need = kHeaderBytes + RoundUp(bytes == 0 ? 1 : bytes);
    for (Header* block = First(); block != nullptr; block = Next(block)) {
        if (!block->free || block->size < need) continue;
        // Split only when the rest can hold a header and some payload.
        if (block->size - need >= 2 * kHeaderBytes) {
            Header* rest = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(block) + need);
            rest->size = static_cast<uint32_t>(block->size - need);
            rest->free = 1;
            rest->magic = kMagic;
            block->size = static_cast<uint32_t>(need);
        }
        block->free = 0;
        return reinterpret_cast<uint8_t*>(block) + kHeaderBytes;
    }
    return nullptr;
}

bool FixedHeap::Release(void* payload) {
    Header* block = Find(payload);
    if (block == nullptr || block->free || block->magic != kMagic) return false;
    block->free = 1;
    // Merge every run of free neighbours so large requests fit again.
    for (Header* current = First(); current != nullptr; current = Next(current)) {
        while (current->free) {
            Header* next = Next(current);
            if (next == nullptr || !next->free) break;
            // The absorbed header becomes payload, and the loop looks again from the enlarged
            // block.
            current->size += next->size;
        }
    }
    return true;
}

size_t FixedHeap::LargestFree() const {
    size_t largest = 0;
    if (begin_ == end_) return 0;
    for (Header* block = First(); block != nullptr; block = Next(block)) {
        if (block->free && block->size - kHeaderBytes > largest) largest = block->size - kHeaderBytes;
    }
    return largest;
}

// A sum over separate blocks, so one request of this size can still fail.
size_t FixedHeap::FreeBytes() const {
    size_t total = 0;
    if (begin_ == end_) return 0;
    for (Header* block = First(); block != nullptr; block = Next(block)) {
        if (block->free) total += block->size - kHeaderBytes;
    }
    return total;
}

}  // namespace pc
