#include "diag/megabytes.h"

#include <bit>

namespace diag {
namespace {

// Bytes per sector in millions, held in single precision (3A0637BDh).
constexpr float kMegabytesPerSector = 0.000512f;
static_assert(std::bit_cast<uint32_t>(kMegabytesPerSector) == 0x3A0637BD);

}  // namespace

uint32_t MegabytesOf(uint32_t sectors) {
    long double product = static_cast<long double>(kMegabytesPerSector) * sectors;
    return static_cast<uint32_t>(product);
}

}  // namespace diag
