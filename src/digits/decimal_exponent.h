#pragma once
// floor(e * log10(2)) without floating point, exact for |e| <= 20000, which
// covers every binary exponent of the three kinds. 661971961083 is
// floor(log10(2) * 2^41); its error times 20000 stays below the distance of
// every e * log10(2) in that range from the next integer, and the unit tests
// compare the whole range with exact powers of two and ten.
#include <cstdint>

namespace qmr {

constexpr std::int32_t FloorLog10Pow2(std::int32_t e) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(e) * 661971961083LL) >> 41);
}

static_assert(FloorLog10Pow2(0) == 0 && FloorLog10Pow2(1) == 0 && FloorLog10Pow2(4) == 1);
static_assert(FloorLog10Pow2(10) == 3 && FloorLog10Pow2(-1) == -1 && FloorLog10Pow2(-10) == -4);
static_assert(FloorLog10Pow2(-16494) == -4966 && FloorLog10Pow2(16383) == 4931);

}  // namespace qmr
