#pragma once
// floor(e * log10(2)) without floating point, exact for |e| <= 20000, which
// covers every binary exponent of the three kinds (checked against exact
// logarithms over that whole range when the constant was chosen:
// 661971961083 = floor(log10(2) * 2^41)).
#include <cstdint>

namespace qmr {

constexpr std::int32_t FloorLog10Pow2(std::int32_t e) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(e) * 661971961083LL) >> 41);
}

static_assert(FloorLog10Pow2(0) == 0 && FloorLog10Pow2(1) == 0 && FloorLog10Pow2(4) == 1);
static_assert(FloorLog10Pow2(10) == 3 && FloorLog10Pow2(-1) == -1 && FloorLog10Pow2(-10) == -4);
static_assert(FloorLog10Pow2(-16494) == -4966 && FloorLog10Pow2(16383) == 4931);

}  // namespace qmr
