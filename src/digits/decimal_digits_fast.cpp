#include "digits/decimal_digits_fast.h"

#include <bit>
#include <cassert>
#include <cstdint>

#include "digits/decimal_exponent.h"
#include "digits/digit_assembly.h"
#include "digits/powers_of_ten_64.h"
#include "digits/rounding_decision.h"

namespace qmr {
namespace {
#include "digits/powers_of_ten_128_table.inc"

struct Scaled {
  std::uint64_t q = 0;  // floor(|v| * 10^s)
  digit_assembly::Discarded discarded;
};

constexpr std::uint64_t LowMask(int bits) { return bits == 0 ? 0 : ~0ull >> (64 - bits); }

// m * 2^e * 10^s, with 10^s = (T + delta) * 2^e(s), 0 <= delta < 1. The exact
// product m * (T + delta) lies in [P, P + m) where P = m * T, so the fraction
// below the binary point is known to within m units of P. False when that
// uncertainty straddles 0, 1/2 or the next integer.
bool ScaleByPowerOfTen(std::uint64_t m, std::int32_t e, std::int32_t s, Scaled& out) {
  if (s < kMinTenPower || s > kMaxTenPower) return false;
  const TenPower128& t = kTenPowers128[s - kMinTenPower];
  const uint128 p0 = static_cast<uint128>(m) * t.lo;
  const uint128 p1 = static_cast<uint128>(m) * t.hi;
  const uint128 middle = (p0 >> 64) + static_cast<std::uint64_t>(p1);
  const auto w0 = static_cast<std::uint64_t>(p0);
  const auto w1 = static_cast<std::uint64_t>(middle);
  const auto w2 = static_cast<std::uint64_t>(p1 >> 64) + static_cast<std::uint64_t>(middle >> 64);
  const std::int32_t point = -(e + t.e);  // bits of P below the binary point
  if (point < 64 || point > 191) return false;

  // g: the 128 bits just below the point; dropped: whether anything lies below those.
  uint128 g = 0;
  bool dropped = false;
  if (point < 128) {
    const int r = point - 64;
    const uint128 high = (static_cast<uint128>(w2) << 64) | w1;
    const uint128 q = high >> r;
    if ((q >> 64) != 0) return false;
    out.q = static_cast<std::uint64_t>(q);
    g = ((static_cast<uint128>(w1 & LowMask(r)) << 64) | w0) << (128 - point);
  } else {
    const int r = point - 128;
    const uint128 low = (static_cast<uint128>(w1) << 64) | w0;
    out.q = w2 >> r;
    g = r == 0 ? low : (static_cast<uint128>(w2 & LowMask(r)) << (128 - r)) | (low >> r);
    dropped = (w0 & LowMask(r)) != 0;
  }

  if (s >= 0 && s <= kLastExactTenPower) {
    // T is 10^s itself: the fraction is exact.
    out.discarded = digit_assembly::FromExactFraction(g, dropped);
    return true;
  }
  // The true fraction lies in [g, g + slack): m units of P below the point
  // scaled to g's units, plus one for the bits dropped below g.
  const uint128 slack = point <= 128 ? (static_cast<uint128>(m) << (128 - point)) + 1
                                     : static_cast<uint128>((m >> (point - 128)) + 2);
  return digit_assembly::FromFractionInterval(g, slack, out.discarded);
}

}  // namespace

bool GenerateDigitsFast(const DigitRequest& request, std::span<char> workspace, DigitResult& result) {
  if (request.value.kind == RealKind::Binary128) return false;
  // Too many digits in either decade: declined before any work.
  if (!request.fixed && request.maxSignificant > kMaxFastDigits) return false;
  const DecodedReal v = Decode(request.value);
  if (v.cls != RealClass::Finite) return false;
  if (!request.fixed) {
    // The count does not depend on the decade: rounded as one integer, with
    // no second scaling when the first guess of the decade is one too low.
    const int c = static_cast<int>(digit_assembly::RequestedCount(request, 0));
    RoundedDigits rounded;
    if (!RoundDigitsFast(v, c, request.rounding, rounded)) return false;
    digit_assembly::PlaceRounded(rounded, c, v.negative, workspace, result);
    return true;
  }
  const auto m = static_cast<std::uint64_t>(v.significand);
  const int b = 64 - std::countl_zero(m) + v.exponent;
  const std::int32_t k = FloorLog10Pow2(b - 1) + 1;  // the decimal exponent is k or k + 1
  for (std::int32_t x0 = k; x0 <= k + 1; ++x0) {
    const std::int64_t n = digit_assembly::RequestedCount(request, x0);
    if (n < 1 || n > kMaxFastDigits) return false;
    const int c = static_cast<int>(n);
    Scaled scaled;
    if (!ScaleByPowerOfTen(m, v.exponent, c - x0, scaled)) return false;
    if (scaled.q >= kPowersOfTen64[static_cast<std::size_t>(c)]) continue;  // |v| >= 10^x0: one more decade
    if (scaled.q < kPowersOfTen64[static_cast<std::size_t>(c - 1)]) return false;
    assert(static_cast<std::size_t>(c) + 1 <= workspace.size());
    digit_assembly::WriteDigits(scaled.q, c, workspace.data() + 1);
    digit_assembly::FinishDigits(request, v.negative, x0, n, c, scaled.discarded.round,
                                 scaled.discarded.sticky, workspace, result);
    return true;
  }
  return false;
}

bool RoundDigitsFast(const DecodedReal& v, int c, RoundingMode rounding, RoundedDigits& out) {
  assert(v.cls == RealClass::Finite && v.significand != 0 && (v.significand >> 64) == 0);
  assert(c >= 1 && c <= kMaxFastDigits);
  const auto m = static_cast<std::uint64_t>(v.significand);
  // 2^(b-1) <= |v| < 2^b. With k = floor((b-1) log10 2) + 1, 10^(k-1) <=
  // 2^(b-1) <= |v|, and 10^(k+1) > 10 * 2^(b-1) > |v|: the decimal exponent
  // is k or k + 1, and q = floor(|v| 10^(c-k)) lies in [10^(c-1), 10^(c+1)),
  // below 10^19, which fits 64 bits.
  const int b = 64 - std::countl_zero(m) + v.exponent;
  std::int32_t x = FloorLog10Pow2(b - 1) + 1;
  Scaled scaled;
  if (!ScaleByPowerOfTen(m, v.exponent, c - x, scaled)) return false;
  std::uint64_t q = scaled.q;
  bool round = scaled.discarded.round;
  bool sticky = scaled.discarded.sticky;
  if (q >= kPowersOfTen64[static_cast<std::size_t>(c)]) {
    // |v| >= 10^k: one digit too many, and the decimal exponent is k + 1.
    // Rather than scale again, drop the last digit r = q mod 10: with f the
    // fraction below q, floor(q / 10) = floor(|v| 10^(c-k-1)) and the part
    // discarded below it is (r + f) / 10. That is at least one half exactly
    // when r >= 5 (f < 1), and it is 0 or one half only when f = 0 and r is 0
    // or 5; f = 0 is round and sticky both clear.
    const std::uint64_t r = q % 10;
    q /= 10;
    ++x;
    sticky = round || sticky || (r != 0 && r != 5);
    round = r >= 5;
  }
  // The scaling is exact or declined, so this holds; kept as a decline so
  // that a broken table cannot produce a digit.
  if (q < kPowersOfTen64[static_cast<std::size_t>(c - 1)]) return false;
  out = digit_assembly::RoundKept(rounding, v.negative, {round, sticky}, q, c, x);
  return true;
}

}  // namespace qmr
