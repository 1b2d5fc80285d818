#include "conversion/decimal_to_binary_wide.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace qmr {

namespace {
#include "digits/powers_of_ten_256_table.inc"

static_assert(std::size(kTenPowers256) == kMaxTenPowerBlock - kMinTenPowerBlock + 1);
static_assert(std::size(kStepPowersOfFive) == kTenPowerStep);

using Limb = std::uint64_t;

// 5^k for k = 0..55 (all below 2^128) as a test of divisibility without a
// division: multiplying by the odd number's inverse modulo 2^128 maps its
// multiples 0, 5^k, 2 x 5^k, ... onto 0, 1, 2, ... up to the largest
// quotient, and, being one to one, maps every other number above that. So
// 5^k divides w exactly when w x inverse (mod 2^128) is at most
// (2^128 - 1) / 5^k, and the product is then the quotient.
struct FivePowerDivisor {
  uint128 inverse;
  uint128 largestQuotient;
};

inline constexpr int kMaxFivePowerDivisor = 55;

inline constexpr auto kFivePowerDivisors = [] {
  std::array<FivePowerDivisor, kMaxFivePowerDivisor + 1> divisors{};
  // Newton's step doubles the correct low bits; 5 x 5 = 1 (mod 8) to start.
  uint128 inverseOfFive = 5;
  for (int i = 0; i < 6; ++i) inverseOfFive *= 2 - 5 * inverseOfFive;
  uint128 power = 1;
  uint128 inverse = 1;
  for (FivePowerDivisor& divisor : divisors) {
    divisor = {inverse, ~uint128{0} / power};
    power *= 5;
    inverse *= inverseOfFive;
  }
  return divisors;
}();

static_assert(5 * kFivePowerDivisors[1].inverse == 1);

// A value that binary holds exactly: w x 10^q = (w / 5^-q) x 2^q when
// 5^-q divides w. False when it does not (or q is out of reach).
template <RealFormat format>
bool ExactInBinary(bool negative, uint128 w, std::int32_t q, Binary128Rounding mode, PackedBinary& result) {
  if (q >= 0 || q < -kMaxFivePowerDivisor) return false;
  const FivePowerDivisor& divisor = kFivePowerDivisors[static_cast<std::size_t>(-q)];
  const uint128 quotient = w * divisor.inverse;
  if (quotient > divisor.largestQuotient) return false;
  result = RoundPackBinary<format>(negative, q, quotient, false, mode);
  return true;
}

}  // namespace

// Why one product suffices. With q = 28a + b, 0 <= b < 28, the table gives
// 10^q = 5^b x 2^b x (L + delta) x 2^e (L of 256 bits, 0 <= delta < 1,
// delta = 0 for the entries marked exact). m = w x 5^b < 2^191 is exact;
// normalised to m' = m x 2^s in [2^191, 2^192),
//   w x 10^q = (P + m' delta) x 2^(e + b - s),   P = m' x L < 2^448 exactly.
// Let S be the top 128 bits of P (bits 320 and up) and R its low 320 bits.
// When delta = 0 the value is P: S with the sticky bit R != 0. Otherwise
// 0 < m' delta < 2^192 and the value lies strictly between P and P + 2^192;
// while bits 256..319 of P are not all ones, R + 2^192 < 2^320 and the value
// lies strictly inside (S, S + 1) units of 2^320. S has at least 126 bits
// and a result at most 113, so every point where the rounding can change is
// a whole number of those units, and every value in the interval rounds as
// S with the sticky bit set.
namespace {

template <RealFormat format>
bool WideFor(bool negative, uint128 w, std::int32_t q, Binary128Rounding mode, PackedBinary& result) {
  const std::int32_t a = q >= 0 ? q / kTenPowerStep : -((-q + kTenPowerStep - 1) / kTenPowerStep);
  const std::int32_t b = q - a * kTenPowerStep;
  if (a < kMinTenPowerBlock || a > kMaxTenPowerBlock) return false;
  const TenPower256& t = kTenPowers256[a - kMinTenPowerBlock];

  // m = w x 5^b in three limbs, then normalised.
  const Limb five = kStepPowersOfFive[b];
  const uint128 low = static_cast<uint128>(static_cast<Limb>(w)) * five;
  const uint128 high = static_cast<uint128>(static_cast<Limb>(w >> 64)) * five + (low >> 64);
  Limb m[3] = {static_cast<Limb>(low), static_cast<Limb>(high), static_cast<Limb>(high >> 64)};
  int s = 0;
  if (m[2] != 0) {
    s = std::countl_zero(m[2]);
  } else if (m[1] != 0) {
    s = 64 + std::countl_zero(m[1]);
    m[2] = m[1];
    m[1] = m[0];
    m[0] = 0;
  } else {
    s = 128 + std::countl_zero(m[0]);
    m[2] = m[0];
    m[1] = m[0] = 0;
  }
  const int part = s % 64;
  if (part != 0) {
    m[2] = (m[2] << part) | (m[1] >> (64 - part));
    m[1] = (m[1] << part) | (m[0] >> (64 - part));
    m[0] <<= part;
  }

  // The high half first: only the products that reach limb 3 and up, half
  // of them. H, their exact sum, leaves out the terms m'[i] x L[j] with
  // i + j <= 2, below 2^128 (1 + 2 x 2^64 + 3 x 2^128) < 2^258, and m' delta
  // < 2^192: the value lies in [H, H + 2^259). With limb 4 of H (bits 256
  // to 319) neither zero nor among the eight largest, H's bits below 320
  // are at least 2^256 and below 2^320 - 2^259, so the value lies strictly
  // inside (S', S' + 1) units of 2^320, S' the top 128 bits of H, and
  // rounds as S' with the sticky bit set, by the argument above. The
  // exact table entries (delta = 0) are covered alike.
  {
    Limb h[7] = {0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      Limb carry = 0;
      for (int j = 3 - i; j < 4; ++j) {
        const uint128 product = static_cast<uint128>(m[i]) * t.words[j] + h[i + j] + carry;
        h[i + j] = static_cast<Limb>(product);
        carry = static_cast<Limb>(product >> 64);
      }
      h[i + 4] = carry;
    }
    if (h[4] != 0 && h[4] < ~Limb{0} - 7) [[likely]] {
      const uint128 top = (static_cast<uint128>(h[6]) << 64) | h[5];
      result = RoundPackBinary<format>(negative, t.e + b - s + 320, top, true, mode);
      return true;
    }
    // Mostly a value that binary holds exactly, whose product falls on a
    // whole number of units: its rounding needs no product at all.
    if (ExactInBinary<format>(negative, w, q, mode, result)) return true;
  }

  Limb p[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    Limb carry = 0;
    for (int j = 0; j < 4; ++j) {
      const uint128 product = static_cast<uint128>(m[i]) * t.words[j] + p[i + j] + carry;
      p[i + j] = static_cast<Limb>(product);
      carry = static_cast<Limb>(product >> 64);
    }
    p[i + 4] = carry;
  }
  bool sticky = true;
  if (t.exact) {
    sticky = (p[0] | p[1] | p[2] | p[3] | p[4]) != 0;
  } else if (p[4] == ~Limb{0}) {
    // Close to a whole number of units, and not a value that binary holds
    // exactly (those were taken above): the exact path decides.
    return false;
  }
  const uint128 top = (static_cast<uint128>(p[6]) << 64) | p[5];
  result = RoundPackBinary<format>(negative, t.e + b - s + 320, top, sticky, mode);
  return true;
}

}  // namespace

bool DecimalToBinaryWide(bool negative, uint128 w, std::int32_t q, RealFormat format, Binary128Rounding mode,
                         PackedBinary& result) {
  switch (format.storageBits) {
    case 32: return WideFor<FormatOf(RealKind::Binary32)>(negative, w, q, mode, result);
    case 64: return WideFor<FormatOf(RealKind::Binary64)>(negative, w, q, mode, result);
    default: break;
  }
  return WideFor<FormatOf(RealKind::Binary128)>(negative, w, q, mode, result);
}

}  // namespace qmr
