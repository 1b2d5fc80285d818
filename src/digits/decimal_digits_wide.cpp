#include "digits/decimal_digits_wide.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "digits/decimal_exponent.h"
#include "digits/digit_assembly.h"
#include "digits/powers_of_ten_128.h"
#include "numeric/binary128.h"

namespace qmr {
namespace {
#include "digits/powers_of_ten_256_table.inc"

static_assert(kTenPowerStep == 28, "5^b for b < 28 fits one word; the product below counts on it");
static_assert(std::size(kStepPowersOfFive) == kTenPowerStep);
static_assert(std::size(kTenPowers256) == kMaxTenPowerBlock - kMinTenPowerBlock + 1);

// While the decimal exponent is still one too low, the kept integer may reach
// 10^38 < 2^127: kPowersOfTen128 covers it.

// The product of the significand, 5^b and L(a): at most 113 + 64 + 256 bits.
constexpr int kProductWords = 7;
using Product = std::array<std::uint64_t, kProductWords>;

// Bits [from, from + 128) of p, zeros above its top; from >= 0.
uint128 Window128(const Product& p, int from) {
  const int w = from / 64;
  const int r = from % 64;
  auto word = [&](int i) -> std::uint64_t { return i < kProductWords ? p[static_cast<std::size_t>(i)] : 0; };
  const uint128 low = (static_cast<uint128>(word(w + 1)) << 64) | word(w);
  if (r == 0) return low;
  return (low >> r) | (static_cast<uint128>(word(w + 2)) << (128 - r));
}

// Whether any of bits [0, count) of p is set; count <= 64 * kProductWords.
bool AnyBitBelow(const Product& p, int count) {
  const int w = count / 64;
  for (int i = 0; i < w; ++i) {
    if (p[static_cast<std::size_t>(i)] != 0) return true;
  }
  const int r = count % 64;
  return r != 0 && (p[static_cast<std::size_t>(w)] << (64 - r)) != 0;
}

int BitLength(const Product& p) {
  for (int i = kProductWords - 1; i >= 0; --i) {
    const std::uint64_t x = p[static_cast<std::size_t>(i)];
    if (x != 0) return 64 * i + 64 - std::countl_zero(x);
  }
  return 0;
}

struct Scaled {
  uint128 q = 0;  // floor(|v| * 10^s)
  digit_assembly::Discarded discarded;
};

// m * 2^e * 10^s with s = 28a + b: 10^s = 5^b * 2^b * (L + delta) * 2^e(a),
// 0 <= delta < 1. N = m * 5^b is exact, P = N * L is exact, and the true
// product N * (L + delta) lies in [P, P + N). `point` bits of P lie below the
// binary point; g is the 128 bits just below it.
//
// Bound: q = P >> point < 2^127 is checked, and P >= N * 2^255, so
// point >= BitLength(N) + 128: N is below 1 unit of g. With 1 more for the
// bits of P under g, the true fraction lies in [g, g + 2) units of 2^-128;
// the checks allow g + 3, a unit to spare. False when the interval could
// hold 0, 1/2 or 1.
bool ScaleByPowerOfTen(uint128 m, std::int32_t e, std::int32_t s, Scaled& out) {
  const std::int32_t a = s >= 0 ? s / kTenPowerStep : -((-s + kTenPowerStep - 1) / kTenPowerStep);
  const std::int32_t b = s - a * kTenPowerStep;
  if (a < kMinTenPowerBlock || a > kMaxTenPowerBlock) return false;
  const TenPower256& t = kTenPowers256[a - kMinTenPowerBlock];
  const std::uint64_t five = kStepPowersOfFive[b];

  const uint128 n0 = static_cast<uint128>(static_cast<std::uint64_t>(m)) * five;
  const uint128 n1 = static_cast<uint128>(static_cast<std::uint64_t>(m >> 64)) * five + (n0 >> 64);
  const std::uint64_t n[3] = {static_cast<std::uint64_t>(n0), static_cast<std::uint64_t>(n1),
                              static_cast<std::uint64_t>(n1 >> 64)};
  Product p{};
  for (int i = 0; i < 3; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      const uint128 x = static_cast<uint128>(n[i]) * t.words[j] + p[static_cast<std::size_t>(i + j)] + carry;
      p[static_cast<std::size_t>(i + j)] = static_cast<std::uint64_t>(x);
      carry = static_cast<std::uint64_t>(x >> 64);
    }
    p[static_cast<std::size_t>(i + 4)] = carry;
  }

  const std::int32_t point = -(e + b + t.e);
  if (point < 128 || point > 64 * kProductWords || BitLength(p) - point > 127) return false;
  out.q = Window128(p, point);
  const uint128 g = Window128(p, point - 128);

  if (t.exact) {
    // delta = 0: the fraction is exactly g and the bits below it.
    out.discarded = digit_assembly::FromExactFraction(g, AnyBitBelow(p, point - 128));
    return true;
  }
  // The true fraction lies in [g, g + 2); one unit more is spare.
  constexpr uint128 kSlack = 3;
  return digit_assembly::FromFractionInterval(g, kSlack, out.discarded);
}

}  // namespace

bool GenerateDigitsWide(const DigitRequest& request, std::span<char> workspace, DigitResult& result) {
  using namespace digit_assembly;
  if (request.value.kind != RealKind::Binary128) return false;
  const DecodedReal v = Decode(request.value);
  if (v.cls != RealClass::Finite) return false;
  const int b = BitLength(v.significand) + v.exponent;
  const std::int32_t k = FloorLog10Pow2(b - 1) + 1;  // the decimal exponent is k or k + 1
  Scaled scaled;
  std::int32_t scaledBy = 0;
  bool haveScaled = false;
  for (std::int32_t x0 = k; x0 <= k + 1; ++x0) {
    const std::int64_t n = RequestedCount(request, x0);
    if (n < 1) return false;
    const int c = static_cast<int>(std::min<std::int64_t>(n, kMaxComputedDigits));
    const std::int32_t s = c - x0;
    // A fixed-point request keeps the same last place in both decades.
    if (!haveScaled || s != scaledBy) {
      if (!ScaleByPowerOfTen(v.significand, v.exponent, s, scaled)) return false;
      scaledBy = s;
      haveScaled = true;
    }
    if (scaled.q >= kPowersOfTen128[static_cast<std::size_t>(c)]) continue;  // |v| >= 10^x0: one more decade
    if (scaled.q < kPowersOfTen128[static_cast<std::size_t>(c - 1)]) return false;
    assert(static_cast<std::size_t>(c) + 1 <= workspace.size());
    WriteDigits128(scaled.q, c, workspace.data() + 1);
    FinishDigits(request, v.negative, x0, n, c, scaled.discarded.round, scaled.discarded.sticky, workspace,
                 result);
    return true;
  }
  return false;
}

}  // namespace qmr
