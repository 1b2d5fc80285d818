#include "conversion/decimal_to_binary_fast.h"

#include <bit>
#include <cstdint>
#include <iterator>

namespace qmr {

namespace {
#include "digits/powers_of_ten_128_table.inc"

static_assert(std::size(kTenPowers128) == kMaxTenPower - kMinTenPower + 1);
}  // namespace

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
bool DecimalToBinaryFast(bool negative, std::uint64_t w, std::int32_t q, RealFormat format, Binary128Rounding mode,
                         PackedBinary& result) {
  if (q < kMinTenPower || q > kMaxTenPower) return false;
  const TenPower128& t = kTenPowers128[q - kMinTenPower];
  const int s = std::countl_zero(w);
  const std::uint64_t wn = w << s;
  const uint128 low = static_cast<uint128>(wn) * t.lo;
  const uint128 high = static_cast<uint128>(wn) * t.hi;
  const uint128 middle = (low >> 64) + static_cast<std::uint64_t>(high);
  const std::uint64_t p0 = static_cast<std::uint64_t>(low);
  const std::uint64_t p1 = static_cast<std::uint64_t>(middle);
  const std::uint64_t top = static_cast<std::uint64_t>(high >> 64) + static_cast<std::uint64_t>(middle >> 64);
  bool sticky = true;
  if (q >= 0 && q <= kLastExactTenPower) {
    sticky = (p0 | p1) != 0;
  } else if (p1 == ~std::uint64_t{0}) {
    return false;
  }
  result = RoundPackBinary(format, negative, t.e - s + 128, top, sticky, mode);
  return true;
}

}  // namespace qmr
