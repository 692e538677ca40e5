// The megabyte value of a sector count, as every progress and estimate rule
// of the tests uses it.
#pragma once

#include <bit>
#include <cstdint>

namespace diag {

namespace megabytes_detail {
// Bytes per sector in millions, held in single precision (3A0637BDh): the
// value is 8637BDh / 2^34 exactly.  Its 24-bit significand times a 32-bit
// count fits in 64 bits, so the product is exact in integers, as it is in
// extended precision, and the shift truncates it as the conversion did.
constexpr float kMegabytesPerSector = 0.000512f;
static_assert(std::bit_cast<uint32_t>(kMegabytesPerSector) == 0x3A0637BD);
constexpr uint64_t kSignificand = 0x8637BD;
constexpr int kScaleBits = 34;
static_assert(static_cast<float>(static_cast<double>(kSignificand) / (uint64_t{1} << kScaleBits)) ==
              kMegabytesPerSector);
}  // namespace megabytes_detail

// sectors x 0.000512 truncated toward zero.  The constant is the
// single-precision value (0.000511999998707...), multiplied in extended
// precision, so exact multiples come out one lower: 1,953,125 sectors give
// 999, not 1000.  The progress thresholds depend on that.  Inline: the
// whole-drive scan asks it after every command.
constexpr uint32_t MegabytesOf(uint32_t sectors) {
    using namespace megabytes_detail;
    return static_cast<uint32_t>((kSignificand * sectors) >> kScaleBits);
}

}  // namespace diag
