/*
 * Builds random binary32 and binary64 test values from the caller's generator: values with a short
 * decimal expansion, returned with their significant digit count, and exact ties at a decimal
 * place or the values just beside them.
 */
#include "digits/short_decimal_values.h"

#include <bit>
#include <cmath>

namespace qmr::test {

ShortDecimal RandomShortDecimal(RealKind kind, std::mt19937_64& rng) {
  using u128 = unsigned __int128;
  const int precision = kind == RealKind::Binary32 ? 24 : 53;
  // k = r 5^a < 2^precision: 5^a takes a bits times log2(5) < 2.33 of them.
  const int a = static_cast<int>(rng() % static_cast<std::uint64_t>(precision * 100 / 233));
  std::uint64_t five = 1;
  for (int i = 0; i < a; ++i) five *= 5;
  // Bits left for r beside 5^a: for binary64 with a = 21, 5^21 takes 49 bits, leaving 4.
  const int room = precision - (64 - std::countl_zero(five));
  const int rBits = room <= 0 ? 1 : 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(room));
  // r is odd and below 2^rBits, so k = r 5^a stays below 2^precision and converts exactly.
  const std::uint64_t r = (rng() & ((std::uint64_t{1} << rBits) - 1)) | 1;
  const std::uint64_t k = r * five;
  const int t = static_cast<int>(rng() % 61) - 30;
  const bool negative = (rng() & 1) != 0;

  // The expansion's digits: k 2^t for t >= 0, k 5^-t (and a point) for t < 0.
  u128 n = k;
  // k 2^-s equals k 5^s / 10^s, so the digits of k 5^s are the expansion's; at most 2^53 times
  // 5^30 fits in 128 bits.
  for (int i = 0; i < (t < 0 ? -t : t); ++i) n *= t < 0 ? 5 : 2;
  while (n % 10 == 0) n /= 10;
  int digits = 0;
  for (; n != 0; n /= 10) ++digits;

  ShortDecimal s;
  s.digits = digits;
  if (kind == RealKind::Binary32) {
    const float f = std::ldexp(static_cast<float>(k), t);  // exact: k < 2^24, no overflow
    s.value = RealValue::FromFloat(negative ? -f : f);
  } else {
    const double d = std::ldexp(static_cast<double>(k), t);
    s.value = RealValue::FromDouble(negative ? -d : d);
  }
  return s;
}

RealValue RandomTieAtPlace(RealKind kind, int d, std::mt19937_64& rng) {
  const int precision = kind == RealKind::Binary32 ? 24 : 53;
  const int bits = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(precision));
  const std::uint64_t j = (rng() & ((std::uint64_t{1} << bits) - 1)) | 1;
  // An odd j over 2^(d+1) is a tie: d = 0, j = 3 gives 1.5, halfway between 1 and 2.
  const double tie = std::ldexp(static_cast<double>(j), -(d + 1)) * ((rng() & 1) != 0 ? -1.0 : 1.0);
  const int step = static_cast<int>(rng() % 3) - 1;
  if (kind == RealKind::Binary32) {
    const auto f = static_cast<float>(tie);  // exact: j < 2^24
    // Stepping toward a huge value of the step's sign gives the next representable value up or
    // down.
    return RealValue::FromFloat(step == 0 ? f : std::nextafter(f, static_cast<float>(step) * 1e30f));
  }
  return RealValue::FromDouble(step == 0 ? tie : std::nextafter(tie, step * 1e300));
}

}  // namespace qmr::test
