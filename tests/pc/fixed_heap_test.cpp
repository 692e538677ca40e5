// The fixed heap behind the DOS allocation service.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/pc/fixed_heap.h"

namespace {

// Each test gets its own heap over a 64 KB array inside the fixture, so no test sees another's
// blocks. The tests allocate and release through the heap and judge it by the addresses it
// returns, by the bytes in the blocks and by its own free-space figures.
class FixedHeapTest : public ::testing::Test {
protected:
    static constexpr size_t kArea = 64 * 1024;
    alignas(16) uint8_t area_[kArea];
    pc::FixedHeap heap_{area_, kArea};
};

TEST_F(FixedHeapTest, BlocksAreAlignedInsideTheAreaAndDoNotOverlap) {
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    const size_t sizes[] = {1, 15, 16, 17, 100, 4000, 0};
    for (size_t size : sizes) {
        auto* block = static_cast<uint8_t*>(heap_.Allocate(size));
        // A request for 0 bytes must also give a block, not null.
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % pc::FixedHeap::kAlignment, 0u);
        EXPECT_GE(block, area_);
        EXPECT_LE(block + size, area_ + kArea);
        // Fills each block with its number, 1 to 7, and reads them back only after the last
        // allocation, so a later overlapping write is caught.
        std::memset(block, static_cast<int>(blocks.size() + 1), size);
        blocks.emplace_back(block, size);
    }
    // Each block still holds its own pattern: no block was written by another.
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t j = 0; j < blocks[i].second; ++j) {
            ASSERT_EQ(blocks[i].first[j], i + 1) << "block " << i;
        }
    }
}

TEST_F(FixedHeapTest, ARequestThatDoesNotFitFails) {
    // Fails even on an empty heap, because part of the area is not available to callers.
    EXPECT_EQ(heap_.Allocate(kArea), nullptr);
    // Rounding this size up would wrap round to a small number and seem to fit.
    EXPECT_EQ(heap_.Allocate(SIZE_MAX), nullptr);
    // LargestFree is a size that Allocate accepts as it stands, and taking it leaves no room for
    // even one byte.
    void* big = heap_.Allocate(heap_.LargestFree());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(heap_.Allocate(1), nullptr);
    EXPECT_TRUE(heap_.Release(big));
    EXPECT_NE(heap_.Allocate(1), nullptr);
}

TEST_F(FixedHeapTest, ReleasedNeighboursMergeSoLargeRequestsFitAgain) {
    const size_t whole = heap_.LargestFree();
    void* a = heap_.Allocate(20000);
    void* b = heap_.Allocate(20000);
    void* c = heap_.Allocate(20000);
    ASSERT_TRUE(a && b && c);
    // Three blocks of 20000 leave at most 5536 of the 65536 bytes.
    EXPECT_EQ(heap_.Allocate(30000), nullptr);
    // Released out of order: the free runs must still join up.
    EXPECT_TRUE(heap_.Release(c));
    EXPECT_TRUE(heap_.Release(a));
    // The middle block goes last, so it has to join free space on both sides. Without that, no
    // free run could hold the 50000 bytes asked for below.
    EXPECT_TRUE(heap_.Release(b));
    EXPECT_EQ(heap_.LargestFree(), whole);
    EXPECT_NE(heap_.Allocate(50000), nullptr);
}

TEST_F(FixedHeapTest, ForeignAndRepeatedReleasesChangeNothing) {
    void* a = heap_.Allocate(64);
    void* b = heap_.Allocate(64);
    const size_t freeBefore = heap_.FreeBytes();
    int onStack = 0;
    EXPECT_FALSE(heap_.Release(&onStack));
    // An address inside a live block is not the start of one, so it is refused.
    EXPECT_FALSE(heap_.Release(static_cast<uint8_t*>(a) + 16));
    EXPECT_FALSE(heap_.Release(nullptr));
    EXPECT_EQ(heap_.FreeBytes(), freeBefore);
    EXPECT_TRUE(heap_.Release(a));
    EXPECT_FALSE(heap_.Release(a));
    // `b` is untouched by the failed releases and can still be released.
    EXPECT_TRUE(heap_.Release(b));
}

TEST(FixedHeap, AnAreaTooSmallForABlockGivesNothing) {
    alignas(16) uint8_t tiny[24];
    pc::FixedHeap heap(tiny, sizeof tiny);
    EXPECT_EQ(heap.Allocate(1), nullptr);
    // Must be zero, not a wrapped-round difference, when the area cannot hold a block.
    EXPECT_EQ(heap.LargestFree(), 0u);
}

}  // namespace
