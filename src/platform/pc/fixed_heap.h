// Memory allocation from one fixed area, as DOS hands out conventional
// memory: first fit, neighbouring free blocks merged on release, and a
// request that does not fit fails instead of growing anything.
//
// Pure bookkeeping over a caller-given area, so it runs on the host as well.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class FixedHeap {
public:
    static constexpr size_t kAlignment = 16;

    FixedHeap(void* area, size_t bytes);

    // nullptr when no free block is large enough.
    void* Allocate(size_t bytes);
    // False (and nothing changed) for a pointer this heap did not hand out
    // or one already released.
    bool Release(void* block);

    size_t LargestFree() const;
    size_t FreeBytes() const;

private:
    struct Header;
    Header* First() const;
    Header* Next(Header* block) const;
    Header* Find(void* payload) const;

    uint8_t* begin_;
    uint8_t* end_;
};

}  // namespace pc
