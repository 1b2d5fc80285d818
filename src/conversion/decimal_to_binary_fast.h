#pragma once
// The fast path of decimal to binary for binary32 and binary64: a decimal
// significand below 2^64 (up to 19 digits) times a power of ten from the
// 128-bit table, by one 64 x 128-bit product. It answers only when it can
// prove the answer in the requested direction, and declines otherwise (the
// caller then takes the exact path).
//
// Header-inline, with the rounding routine: it is the whole of the common
// case, and each call between them cost about as much as its product.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "numeric/binary_round_pack.h"
#include "numeric/real_value.h"

namespace qmr {

namespace fast_path_tables {
#include "digits/powers_of_ten_128_table.inc"

static_assert(std::size(kTenPowers128) == kMaxTenPower - kMinTenPower + 1);

// 5^0 .. 5^27, the powers of five below 2^64.
inline constexpr auto kPowersOfFive64 = [] {
  std::array<std::uint64_t, 28> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 5;
  }
  return powers;
}();
}  // namespace fast_path_tables

// Why one product suffices. With w' = w x 2^s normalised to [2^63, 2^64) and
// 10^q = (T + delta) x 2^e (T the table's 128 bits, 0 <= delta < 1),
//   w x 10^q = (P + w' delta) x 2^(e - s),   P = w' x T < 2^192 exactly.
// Let S be the top 64 bits of P and L its low 128 bits. When delta = 0 the
// value is P exactly: S with the sticky bit L != 0. Otherwise 0 < w' delta <
// 2^64, so the value lies strictly between P and P + 2^64; while L + 2^64
// <= 2^128 (the upper half of L not all ones) that is strictly inside
// (S, S + 1) units of 2^128, which the rounding routine takes as S with the
// sticky bit set. Every point where the rounding can change is a whole
// number of those units (S has at least 63 bits, a binary64 result at most
// 53), so no such point lies inside the interval and every value in it
// rounds alike.
//
// Most of the time half the product is enough. The high product H = w' x
// T_hi x 2^64 leaves out w' x T_lo + w' delta < 2^128 + 2^64, so with S' the
// top 64 bits of H the value lies in [S', S' + 2) units. The points where
// the rounding can change are multiples of 2^9 units (a binary64 result
// drops at least ten of S' bits, a subnormal or binary32 one more), so
// while the low nine bits of S' are neither all zeros nor all ones, neither
// S' nor S' + 1 is such a point, the value lies strictly between two of
// them, and it rounds as S' with the sticky bit set, exact power or not.
//
// (-1)^negative x w x 10^q, w >= 1, rounded to `format` (binary32 or
// binary64) in `mode`; false when declined (q outside the table, or the
// product too close to a point where the rounding changes).
template <RealFormat format>
[[gnu::always_inline]] inline bool DecimalToBinaryFast(bool negative, std::uint64_t w, std::int32_t q,
                                                       Binary128Rounding mode, PackedBinary& result) {
  static_assert(format.storageBits <= 64);
  using namespace fast_path_tables;
  if (q < kMinTenPower || q > kMaxTenPower) return false;
  const TenPower128& t = kTenPowers128[q - kMinTenPower];
  const int s = std::countl_zero(w);
  const std::uint64_t wn = w << s;
  const uint128 high = static_cast<uint128>(wn) * t.hi;
  const auto shortTop = static_cast<std::uint64_t>(high >> 64);
  if (((shortTop + 1) & 0x1FF) > 1) [[likely]] {
    result = RoundPackBinarySticky<format>(negative, t.e - s + 128, shortTop, mode);
    return true;
  }
  const uint128 low = static_cast<uint128>(wn) * t.lo;
  const uint128 middle = (low >> 64) + static_cast<std::uint64_t>(high);
  const std::uint64_t p0 = static_cast<std::uint64_t>(low);
  const std::uint64_t p1 = static_cast<std::uint64_t>(middle);
  const std::uint64_t top = static_cast<std::uint64_t>(high >> 64) + static_cast<std::uint64_t>(middle >> 64);
  const bool exactPower = static_cast<std::uint32_t>(q) <= static_cast<std::uint32_t>(kLastExactTenPower);
  const bool sticky = !exactPower | ((p0 | p1) != 0);
  if (!exactPower & (p1 == ~std::uint64_t{0})) [[unlikely]] {
    // Close to a whole number of units: typically a value that binary holds
    // exactly, such as 1.25 (w x 10^q = (w / 5^-q) x 2^q when 5^-q divides w).
    if (q < 0 && q >= -27) {
      const std::uint64_t five = kPowersOfFive64[static_cast<std::size_t>(-q)];
      if (w % five == 0) {
        result = RoundPackBinary<format, std::uint64_t>(negative, q, w / five, false, mode);
        return true;
      }
    }
    return false;
  }
  result = RoundPackBinary<format, std::uint64_t>(negative, t.e - s + 128, top, sticky, mode);
  return true;
}

}  // namespace qmr
