// The kernel's own 64-bit division helpers against the host's division.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

extern "C" {
uint64_t __udivdi3(uint64_t dividend, uint64_t divisor);
uint64_t __umoddi3(uint64_t dividend, uint64_t divisor);
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder);
int64_t __divdi3(int64_t dividend, int64_t divisor);
int64_t __moddi3(int64_t dividend, int64_t divisor);
}

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// Divisors below 2^32 take the two-DIV path, larger ones the bit loop; the
// cases sit on both sides of that line and at the ends of the range.
TEST(Division, UnsignedMatchesTheHost) {
    const uint64_t values[] = {0, 1, 2, 7, 0xFFFFFFFF, 0x100000000, 0x100000001, 0x123456789ABCDEF0,
                               kMax / 2, kMax / 2 + 1, kMax - 1, kMax,
                               // a TSC reading and a rate of the clock's kind
                               0x0000123456789ABC, 2095534ull * 1000 * 65536 / 1193182};
    for (uint64_t dividend : values) {
        for (uint64_t divisor : values) {
            if (divisor == 0) continue;
            SCOPED_TRACE(testing::Message() << dividend << " / " << divisor);
            EXPECT_EQ(__udivdi3(dividend, divisor), dividend / divisor);
            EXPECT_EQ(__umoddi3(dividend, divisor), dividend % divisor);
            uint64_t remainder = 1;
            EXPECT_EQ(__udivmoddi4(dividend, divisor, &remainder), dividend / divisor);
            EXPECT_EQ(remainder, dividend % divisor);
        }
    }
}

TEST(Division, SignedTruncatesAsTheLanguageDoes) {
    const int64_t values[] = {1,
                              -1,
                              3,
                              -3,
                              7,
                              -7,
                              0x7FFFFFFF,
                              -0x80000000LL,
                              0x100000000,
                              -0x100000001,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min() + 1};
    for (int64_t dividend : values) {
        for (int64_t divisor : values) {
            SCOPED_TRACE(testing::Message() << dividend << " / " << divisor);
            EXPECT_EQ(__divdi3(dividend, divisor), dividend / divisor);
            EXPECT_EQ(__moddi3(dividend, divisor), dividend % divisor);
        }
    }
    EXPECT_EQ(__divdi3(std::numeric_limits<int64_t>::min(), 1),
              std::numeric_limits<int64_t>::min());
    EXPECT_EQ(__divdi3(0, -5), 0);
}

}  // namespace
