#pragma once
// Exact powers of five for digit generation, from a generated table (see
// tables/powers_of_five_generator.cpp). Powers of ten are a power of five and
// a shift, so only the odd part is stored.
#include "numeric/binary128.h"
#include "digits/big_integer.h"

namespace qmr {

// The largest exponent AssignTimesPowerOfFive accepts.
inline constexpr int kMaxPowerOfFive = 128 * 40 - 1;
static_assert(kMaxPowerOfFive >= big_integer_limits::kLargestPowerOfFive);

// x = m * 5^p, 0 <= p <= kMaxPowerOfFive.
void AssignTimesPowerOfFive(BigInteger& x, uint128 m, int p);

}  // namespace qmr
