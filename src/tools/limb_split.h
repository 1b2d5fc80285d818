#pragma once
// A 128-bit column sum cut into one base-10^18 limb and the carry to the
// next column: u = quotient * 10^18 + remainder. A plain 128-bit division is
// a call into the compiler's support library that costs several times the
// column's multiplications; here the high word is divided by the constant in
// 64 bits (a multiplication the compiler makes of it) and the rest, below
// 10^18 * 2^64, by a precomputed reciprocal of the normalized divisor
// 2^4 * 10^18, Moller and Granlund's division of two words by one word.
// Example: 10^36 + 7 gives quotient 10^18 and remainder 7.
#include <cstdint>

#include "numeric/binary128.h"

namespace qmr::tools {

inline constexpr std::uint64_t kLimbBase = 1'000'000'000'000'000'000;

struct LimbSplit {
  uint128 quotient;
  std::uint64_t remainder;
};

constexpr LimbSplit SplitLimb(uint128 u) {
  constexpr int kShift = 4;  // 2^63 <= 2^4 * 10^18 < 2^64
  constexpr std::uint64_t kDivisor = kLimbBase << kShift;
  static_assert(kDivisor >> 63 == 1 && kDivisor / 16 == kLimbBase);
  // floor((2^128 - 1) / d) - 2^64: the truncation to 64 bits drops the 2^64.
  constexpr auto kReciprocal = static_cast<std::uint64_t>(~uint128{0} / kDivisor);

  const auto high = static_cast<std::uint64_t>(u >> 64);
  const auto low = static_cast<std::uint64_t>(u);
  const std::uint64_t highQuotient = high / kLimbBase;
  const std::uint64_t highRest = high - highQuotient * kLimbBase;
  // (highRest * 2^64 + low) * 2^4 as two words; the upper one is below d.
  const std::uint64_t u1 = (highRest << kShift) | (low >> (64 - kShift));
  const std::uint64_t u0 = low << kShift;
  // u1 * (reciprocal + 2^64) + u0 < 2^128 because u1 < d.
  const uint128 estimate = uint128{kReciprocal} * u1 + ((uint128{u1} << 64) | u0);
  auto q = static_cast<std::uint64_t>(estimate >> 64) + 1;
  std::uint64_t r = u0 - q * kDivisor;
  if (r > static_cast<std::uint64_t>(estimate)) {
    --q;
    r += kDivisor;
  }
  if (r >= kDivisor) {
    ++q;
    r -= kDivisor;
  }
  return {(uint128{highQuotient} << 64) | q, r >> kShift};
}

}  // namespace qmr::tools
