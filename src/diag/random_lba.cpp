#include "diag/random_lba.h"

namespace diag {
namespace {

constexpr uint32_t kMultiplier = 22695477;
constexpr uint32_t kIncrement = 1;

}  // namespace

uint16_t NextRandom(uint32_t* state) {
    *state = *state * kMultiplier + kIncrement;
    return static_cast<uint16_t>((*state >> 16) & 0x7FFF);
}

uint32_t RandomLba(uint32_t* state, uint32_t total) {
    uint32_t h = NextRandom(state) & 0x0F;
    uint32_t m = NextRandom(state);
    uint32_t l = NextRandom(state) & 0xFF;
    uint32_t lba = (h << 24) + (m << 8) + l;
    // A drive of 64 sectors or fewer has no room for the margin (and one of
    // 0 sectors nothing to divide by): every read then starts at sector 0.
    if (total <= kRandomReadSectors) return 0;
    lba %= total;
    if (lba > total - kRandomReadSectors) lba = total - kRandomReadSectors;
    return lba;
}

}  // namespace diag
