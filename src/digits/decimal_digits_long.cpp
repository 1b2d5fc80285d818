#include "digits/decimal_digits_long.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "digits/decimal_exponent.h"
#include "digits/digit_assembly.h"
#include "digits/powers_of_ten_128.h"
#include "digits/rounding_decision.h"
#include "numeric/binary128.h"

namespace qmr {
namespace {
#include "digits/powers_of_ten_192_table.inc"

static_assert(std::size(kTenPowers192) == kMaxTenPower192 - kMinTenPower192 + 1);

struct Scaled {
  uint128 q = 0;  // floor(|v| * 10^s)
  digit_assembly::Discarded discarded;
};

// |v| = m * 2^e with 2^63 <= m < 2^64, times 10^s = (T + delta) * 2^e(s),
// 0 <= delta < 1. P = m * T is exact and the true product m * (T + delta)
// lies in [P, P + m); `point` bits of P lie below the binary point and g is
// the 128 bits just below it.
//
// Bound: 2^254 <= P < 2^256, and point >= 128 is required, so q = P >> point
// fits 128 bits. m < 2^64 units of P are m / 2^(point - 128) < 2^64 units of
// g, at most floor of that plus one; the bits of P under g add below one unit
// more. So the true fraction lies in [g, g + slack) units of 2^-128 with
// slack = (m >> (point - 128)) + 2, and FromFractionInterval declines when
// that interval could hold 0, 1/2 or 1. In practice q < 10^38 < 2^127 gives
// point >= 128 and q < 10^37 gives point >= 132: slack < 2^61, a decline in
// about 2^-66 of the requests away from exact cuts.
bool ScaleByPowerOfTen(std::uint64_t m, std::int32_t e, std::int32_t s, Scaled& out) {
  if (s < kMinTenPower192 || s > kMaxTenPower192) return false;
  const TenPower192& t = kTenPowers192[s - kMinTenPower192];
  const uint128 x0 = static_cast<uint128>(m) * t.words[0];
  const uint128 x1 = static_cast<uint128>(m) * t.words[1];
  const uint128 x2 = static_cast<uint128>(m) * t.words[2];
  // P = high * 2^128 + low.
  const uint128 s1 = (x0 >> 64) + static_cast<std::uint64_t>(x1);
  const uint128 s2 = (s1 >> 64) + (x1 >> 64) + static_cast<std::uint64_t>(x2);
  const uint128 low = (s1 << 64) | static_cast<std::uint64_t>(x0);
  const uint128 high = (static_cast<uint128>(static_cast<std::uint64_t>((s2 >> 64) + (x2 >> 64))) << 64) |
                       static_cast<std::uint64_t>(s2);

  const std::int32_t point = -(e + t.e);
  if (point < 128 || point > 256) return false;
  // q = P >> point and g = bits [point - 128, point) of P, with r = point - 128
  // bits of `low` under g.
  const int r = point - 128;
  out.q = r == 128 ? 0 : high >> r;
  const uint128 g = r == 0 ? low : r == 128 ? high : (low >> r) | (high << (128 - r));
  if (s >= 0 && s <= kLastExactTenPower192) {
    // T is 10^s itself: the fraction is exactly g and the bits below it.
    const bool below = r == 128 ? low != 0 : (low & ((static_cast<uint128>(1) << r) - 1)) != 0;
    out.discarded = digit_assembly::FromExactFraction(g, below);
    return true;
  }
  const uint128 slack = static_cast<uint128>(r >= 64 ? 0 : m >> r) + 2;  // m >> r is 0 from r = 64 on
  return digit_assembly::FromFractionInterval(g, slack, out.discarded);
}

// q = floor(|v| 10^s) of c + 1 digits, one too many, with the fraction
// below it in `scaled`: floor(|v| 10^(s-1)) = floor(q / 10), and the part
// discarded below that is (d + f) / 10 for the digit d = q mod 10 and the
// fraction f (f != 0 exactly when round or sticky is set): at least one
// half when d >= 5, exactly one half or zero only when f = 0 and d is 5 or
// 0. This replaces a second scaling by the next power of ten, with the same
// answer.
//
// Neither step divides: q mod 10 is (6 (high mod 10) + low mod 10) mod 10
// for q = high 2^64 + low, since 2^64 = 6 (mod 10), and q - d, a multiple
// of 10, is (q - d) / 2 times the inverse of 5 modulo 2^128 (exact division
// by an odd number is multiplication by its inverse).
void DropLastDigit(Scaled& scaled) {
  constexpr uint128 kInverseOfFive = (static_cast<uint128>(0xCCCCCCCCCCCCCCCCull) << 64) | 0xCCCCCCCCCCCCCCCDull;
  static_assert(kInverseOfFive * 5 == 1);
  const uint128 q = scaled.q;
  const auto high = static_cast<std::uint64_t>(q >> 64);
  const auto low = static_cast<std::uint64_t>(q);
  const auto d = static_cast<unsigned>((6 * (high % 10) + low % 10) % 10);
  scaled.q = ((q - d) >> 1) * kInverseOfFive;
  const bool beyond = scaled.discarded.round || scaled.discarded.sticky;
  scaled.discarded = {d >= 5, (d != 0 && d != 5) || beyond};
}

// |v| = m * 2^e with 2^63 <= m < 2^64, and k with 10^(k-1) <= |v| < 10^(k+1):
// the decimal exponent is k or k + 1.
struct Normalized {
  std::uint64_t m;
  std::int32_t e;
  std::int32_t k;
};

Normalized Normalize(const DecodedReal& v) {
  const auto significand = static_cast<std::uint64_t>(v.significand);
  const int shift = std::countl_zero(significand);
  const std::int32_t e = v.exponent - shift;
  return {significand << shift, e, FloorLog10Pow2(64 + e - 1) + 1};
}

}  // namespace

bool RoundDigitsLong(const DecodedReal& v, int c, RoundingMode rounding, LongRoundedDigits& out) {
  using namespace digit_assembly;
  assert(v.cls == RealClass::Finite && v.significand != 0 && (v.significand >> 64) == 0);
  assert(c >= 1 && c <= kMaxComputedDigits);
  const Normalized n = Normalize(v);
  std::int32_t x = n.k;
  Scaled scaled;
  if (!ScaleByPowerOfTen(n.m, n.e, c - x, scaled)) return false;
  const uint128 q = scaled.q;
  // The scaling's bound holds q in [10^(c-1), 10^(c+1)); checked all the
  // same, so that a broken table cannot produce a digit.
  if (q < kPowersOfTen128[static_cast<std::size_t>(c - 1)] || q >= kPowersOfTen128[static_cast<std::size_t>(c) + 1]) {
    return false;
  }
  if (q < kPowersOfTen128[static_cast<std::size_t>(c)]) {
    out = RoundKept(rounding, v.negative, scaled.discarded, q, c, x);
    return true;
  }
  // |v| >= 10^k: one digit too many, and the decimal exponent is k + 1.
  // The c digits are floor(q / 10); rather than divide, q keeps its last
  // place and is rounded in units of ten there (zeros = -1). The last
  // digit d and the parity of floor(q / 10) are q mod 20 = d + 10 (odd),
  // which is (16 (high mod 20) + low mod 20) mod 20 for q = high 2^64 +
  // low, since 2^64 = 16 (mod 20). The part discarded below the c digits is
  // (d + f) / 10, f the fraction below q: at least one half when d >= 5,
  // exactly one half or zero only when f = 0 and d is 5 or 0.
  const auto high = static_cast<std::uint64_t>(q >> 64);
  const auto low = static_cast<std::uint64_t>(q);
  const auto twenty = static_cast<unsigned>((16 * (high % 20) + low % 20) % 20);
  const unsigned d = twenty % 10;
  const bool beyond = scaled.discarded.round || scaled.discarded.sticky;
  const bool up = RoundsUp(rounding, d >= 5, (d != 0 && d != 5) || beyond, twenty >= 10, v.negative);
  // No carry into a new decade: |v| < 2^(64+e) < 2 * 10^k, far below
  // the 10^(k+1) that rounding up would have to reach.
  const uint128 kept = q - d + (up ? 10 : 0);
  assert(kept < kPowersOfTen128[static_cast<std::size_t>(c) + 1]);
  out = {kept, x + 1, -1};
  return true;
}

bool GenerateDigitsLong(const DigitRequest& request, std::span<char> workspace, DigitResult& result) {
  using namespace digit_assembly;
  if (request.value.kind == RealKind::Binary128) return false;
  const DecodedReal v = Decode(request.value);
  if (v.cls != RealClass::Finite) return false;
  if (!request.fixed) {
    // The count does not depend on the decade: rounded as one integer.
    const std::int64_t count = RequestedCount(request, 0);
    const int c = static_cast<int>(std::min<std::int64_t>(count, kMaxComputedDigits));
    LongRoundedDigits rounded;
    if (!RoundDigitsLong(v, c, request.rounding, rounded)) return false;
    PlaceRounded(rounded.q, rounded.exponent, rounded.zeros, c, count, v.negative, workspace, result);
    return true;
  }
  const auto [m, e, k] = Normalize(v);
  std::int32_t x0 = k;
  std::int64_t n = RequestedCount(request, x0);
  // Fixed-point requests whose last place lies at or above the value's first
  // digit (n <= 0) still scale to one digit, to settle the decade and, for
  // n = 0, how the value compares with half of that place.
  int c = static_cast<int>(std::clamp<std::int64_t>(n, 1, kMaxComputedDigits));
  Scaled scaled;
  if (!ScaleByPowerOfTen(m, e, c - x0, scaled)) return false;
  if (scaled.q >= kPowersOfTen128[static_cast<std::size_t>(c)]) {
    // |v| >= 10^k: the decimal exponent is k + 1, and the count for it is c
    // or c + 1 (the clamp moves by at most the one step that n does). With
    // c + 1 the last place stays where it is and q is kept whole; with c it
    // is one decade higher, and q loses its last digit.
    ++x0;
    n = RequestedCount(request, x0);
    const int next = static_cast<int>(std::clamp<std::int64_t>(n, 1, kMaxComputedDigits));
    if (next == c) DropLastDigit(scaled);
    c = next;
    // |v| < 10^(k+1) bounds q below 10^c; checked all the same.
    if (scaled.q >= kPowersOfTen128[static_cast<std::size_t>(c)]) return false;
  }
  if (scaled.q < kPowersOfTen128[static_cast<std::size_t>(c - 1)]) return false;
  if (n <= 0) {
    // The whole value is discarded: below a tenth of the last place when
    // n < 0; when n = 0 it is 0.d... of that place, d = q, one half exactly
    // when d = 5 and nothing follows.
    const auto d = static_cast<std::uint64_t>(scaled.q);
    const bool beyond = scaled.discarded.round || scaled.discarded.sticky;
    const bool round = n == 0 && d >= 5;
    const bool sticky = n < 0 || d != 5 || beyond;
    result = BelowLastPlace(request, v.negative, x0, n, round, sticky, workspace);
    return true;
  }
  assert(static_cast<std::size_t>(c) + 1 <= workspace.size());
  WriteDigits128(scaled.q, c, workspace.data() + 1);
  FinishDigits(request, v.negative, x0, n, c, scaled.discarded.round, scaled.discarded.sticky, workspace,
               result);
  return true;
}

}  // namespace qmr
