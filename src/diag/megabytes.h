// The megabyte value of a sector count, as every progress and estimate rule
// of the tests uses it.
#pragma once

#include <cstdint>

namespace diag {

// sectors x 0.000512 truncated toward zero.  The constant is the
// single-precision value (0.000511999998707...), multiplied in extended
// precision, so exact multiples come out one lower: 1,953,125 sectors give
// 999, not 1000.  The progress thresholds depend on that.
uint32_t MegabytesOf(uint32_t sectors);

}  // namespace diag
