// The binary128 fast path: whatever it answers equals the exact path's answer,
// in every rounding mode, over seeded families aimed at its error bound (exact
// and near ties at 34 to 37 digits, exact cuts with runs of zeros or nines next
// to them, values next to powers of ten, subnormals and both ends of the
// range); it answers nearly every request that is not such a case, and it
// declines where the bound cannot decide.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/digit_paths.h"
#include "common/sweep.h"
#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_wide.h"
#include "digits/rough_power_of_ten.h"

namespace qmr {
namespace {

using u128 = unsigned __int128;

constexpr int kFractionBits = 112;
constexpr u128 kFractionMask = (static_cast<u128>(1) << kFractionBits) - 1;

u128 RandomBits(std::mt19937_64& rng) { return (static_cast<u128>(rng()) << 64) | rng(); }

int BitWidth(u128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  return hi != 0 ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// The encoding of m * 2^e, m < 2^113, for values in the normal range.
u128 Encode(u128 m, int e) {
  const int shift = 113 - BitWidth(m);
  m <<= shift;
  e -= shift;
  const int biased = e + 16383 + kFractionBits;
  EXPECT_TRUE(biased >= 1 && biased <= 0x7FFE) << "built outside the normal range";
  return (static_cast<u128>(biased) << kFractionBits) | (m & kFractionMask);
}

// Uniform in [lo, hi], hi - lo < 2^128 - 1.
u128 Between(std::mt19937_64& rng, u128 lo, u128 hi) { return lo + RandomBits(rng) % (hi - lo + 1); }

enum class Family { AnyFinite, Subnormal, Extreme, NearPowerOfTen, Tie, ExactCut };

struct Sample {
  u128 bits = 0;
  Family family = Family::AnyFinite;
  int digits = 0;    // Tie and ExactCut: the count at which the cut is exact
  int fraction = 0;  // ... and the fraction digits that put it there
};

// Tie: v = w / 2^(s+1) with w odd, so v * 10^s = (5^s w) / 2 = q + 1/2
// exactly, q of `digits` digits. ExactCut: v = w / 2^s,
// v * 10^s = 5^s w, an integer of `digits` digits. Some are nudged by one or
// two units in the last place after moving the significand up, which leaves
// near ties and runs of zeros or nines at the cut.
Sample AtTheCut(std::mt19937_64& rng, bool tie) {
  for (;;) {
    Sample out;
    out.family = tie ? Family::Tie : Family::ExactCut;
    out.digits = 34 + static_cast<int>(rng() % 4);
    const int s = static_cast<int>(rng() % 56);
    const u128 five = test::Power(5, s);
    const u128 top = test::Power(10, out.digits);
    // Tie: 5^s w in [2 * 10^(d-1) + 1, 2 * 10^d); ExactCut: in [10^(d-1), 10^d).
    const u128 low = tie ? 2 * (top / 10) + 1 : top / 10;
    const u128 high = tie ? 2 * top - 1 : top - 1;
    u128 wLow = (low + five - 1) / five;
    u128 wHigh = std::min(high / five, (static_cast<u128>(1) << 113) - 1);
    if (wLow > wHigh) continue;
    u128 w = Between(rng, wLow, wHigh);
    if (tie && (w & 1) == 0) w = w + 1 <= wHigh ? w + 1 : w - 1;
    if (w < wLow || (tie && (w & 1) == 0)) continue;
    out.fraction = s;
    u128 bits = Encode(w, tie ? -(s + 1) : -s);
    switch (rng() % 4) {
      case 0: bits += 1 + rng() % 2; break;
      case 1: bits -= 1 + rng() % 2; break;
      default: break;
    }
    out.bits = bits | (static_cast<u128>(rng() & 1) << 127);
    return out;
  }
}

Sample MakeSample(std::mt19937_64& rng, std::uint64_t i) {
  const u128 sign = static_cast<u128>(rng() & 1) << 127;
  const u128 fraction = RandomBits(rng) & kFractionMask;
  Sample out;
  switch (i % 8) {
    case 0:
    case 1: {  // anywhere in the finite range, subnormals included
      const u128 biased = rng() % 0x7FFF;
      out.bits = sign | (biased << kFractionBits) | fraction;
      out.family = Family::AnyFinite;
      return out;
    }
    case 2: {
      u128 f = fraction >> (rng() % kFractionBits);
      out.bits = sign | (f == 0 ? 1 : f);
      out.family = Family::Subnormal;
      return out;
    }
    case 3: {  // the first and last binades, and the very smallest subnormals
      const std::uint64_t pick = rng() % 3;
      const u128 biased = pick == 0 ? 1 + rng() % 4 : 0x7FFE - rng() % 4;
      const u128 tiny = (fraction >> (kFractionBits - 1 - rng() % 8)) | 1;
      out.bits = pick == 2 ? sign | tiny : sign | (biased << kFractionBits) | fraction;
      out.family = Family::Extreme;
      return out;
    }
    case 4: {  // a few units in the last place around a power of ten
      const int x = -4900 + static_cast<int>(rng() % 9801);
      const u128 p = std::bit_cast<u128>(test::RoughPowerOfTen(x));
      out.bits = (p + rng() % 25 - 12) | sign;
      out.family = Family::NearPowerOfTen;
      return out;
    }
    case 5:
    case 6: return AtTheCut(rng, true);
    default: return AtTheCut(rng, false);
  }
}

DigitRequest RequestFor(std::mt19937_64& rng, const Sample& sample, std::uint64_t i) {
  DigitRequest r;
  r.value = RealValue::FromBinary128(FromBits(sample.bits));
  const bool atCut = sample.family == Family::Tie || sample.family == Family::ExactCut;
  switch ((i / 8) % 4) {
    case 0:  // the digit counts of the cut, or 34 to 37
      r.maxSignificant = atCut ? sample.digits : 34 + static_cast<int>(rng() % 4);
      break;
    case 1:  // fixed-point mode with the last place at the cut, or anywhere near 37 digits
      r.fixed = true;
      r.maxSignificant = 40;
      if (atCut) {
        r.fractionDigits = sample.fraction;
      } else {
        // The decimal exponent to within one, from the binary one.
        const DecodedReal d = Decode(r.value);
        const int x = static_cast<int>(std::floor((BitWidth(d.significand) + d.exponent) * 0.30103));
        r.fractionDigits = 33 + static_cast<int>(rng() % 8) - x;
      }
      break;
    case 2:  // any count, and past the 37-digit cap
      r.maxSignificant = 1 + static_cast<int>(rng() % 40);
      break;
    default:  // fixed-point mode with a tighter significant cap
      r.fixed = true;
      r.maxSignificant = 1 + static_cast<int>(rng() % 37);
      r.fractionDigits = atCut ? sample.fraction : -4970 + static_cast<int>(rng() % 9940);
      break;
  }
  return r;
}

// Requests that keep 1 to 40 digits, never a fixed-point one that the value
// lies wholly below.
DigitRequest KeepsDigits(std::mt19937_64& rng, const Sample& sample, std::uint64_t i) {
  DigitRequest r;
  r.value = RealValue::FromBinary128(FromBits(sample.bits));
  if (i % 2 == 0) {
    r.maxSignificant = 1 + static_cast<int>(rng() % 40);
  } else {
    // The decimal exponent to within one, from the binary one.
    const DecodedReal d = Decode(r.value);
    const int x = static_cast<int>(std::floor((BitWidth(d.significand) + d.exponent) * 0.30103));
    r.fixed = true;
    r.maxSignificant = 40;
    r.fractionDigits = 2 + static_cast<int>(rng() % 39) - x;
  }
  return r;
}

using RequestMaker = DigitRequest (*)(std::mt19937_64&, const Sample&, std::uint64_t);

// Fails at the first disagreement.
test::PathCounts Sweep(std::uint64_t seed, std::uint64_t values, bool (*keep)(Family), RequestMaker makeRequest) {
  std::mt19937_64 rng(seed);
  const test::PathUnderTest run{.path = GenerateDigitsWide, .name = "wide", .digitsOnly = false};
  test::PathCounts counts;
  for (std::uint64_t i = 0; i < values;) {
    const Sample sample = MakeSample(rng, i);
    if (!keep(sample.family) || (sample.bits & ~(static_cast<u128>(1) << 127)) >> kFractionBits == 0x7FFF) {
      ++i;
      continue;
    }
    const DigitRequest request = makeRequest(rng, sample, i);
    ++i;
    if (!test::AgreesInEveryMode(run, request, counts)) break;
  }
  return counts;
}

bool Any(Family) { return true; }

// 2,000,000 values, each in all five modes, in eight shards that run side by side.
constexpr std::uint64_t kShardValues = 250000;

class DecimalDigitsWideSweep : public testing::TestWithParam<int> {};

TEST_P(DecimalDigitsWideSweep, AgreesWithTheExactPathInEveryMode) {
  const std::uint64_t values = test::SweepCount(kShardValues);
  const test::PathCounts counts =
      Sweep(0x3128A000 + static_cast<std::uint64_t>(GetParam()), values, &Any, &RequestFor);
  if (HasFailure()) return;
  // Three eighths of the values are exact or near ties and exact cuts, half
  // of which the bound must leave to the exact path; the rest are answered.
  EXPECT_GT(static_cast<double>(counts.answered) / static_cast<double>(counts.requests), 0.75);
  EXPECT_GT(counts.tiesSeen, values / 40) << "exact ties reached";
  RecordProperty("requests", std::to_string(counts.requests));
  RecordProperty("answered", std::to_string(counts.answered));
  RecordProperty("ties", std::to_string(counts.tiesSeen));
}

INSTANTIATE_TEST_SUITE_P(Shards, DecimalDigitsWideSweep, testing::Range(0, 8));

TEST(DecimalDigitsWide, AnswersAlmostEverythingAwayFromTheCut) {
  const std::uint64_t values = test::SweepCount(20000);
  const test::PathCounts counts = Sweep(
      0x3128B000, values,
      [](Family f) { return f == Family::AnyFinite || f == Family::Subnormal || f == Family::Extreme; },
      &KeepsDigits);
  if (HasFailure()) return;
  EXPECT_GT(static_cast<double>(counts.answered) / static_cast<double>(counts.requests), 0.999);
}

TEST(DecimalDigitsWide, DecidesExactTiesThroughExactPowersOfTen) {
  // Scaling by 10^0 .. 10^111 is exact, so ties and exact cuts there are decided.
  struct Case {
    const char* label;
    DigitRequest request;
    const char* expected;
  };
  // 10^33 + 1/2: a tie at 34 digits (2 * 10^33 + 1 < 2^113).
  const RealValue tie34 = RealValue::FromBinary128(FromBits(Encode(2 * test::Power(10, 33) + 1, -1)));
  // 1 + 2^-112 = 1.000000000000000000000000000000000192592994...
  const RealValue aboveOne = RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 1));
  const Case cases[] = {
      {"tie at 34 digits, to even: down",
       {tie34, false, 34, 0, RoundingMode::NearestEven},
       "0 + 34 1000000000000000000000000000000000"},
      {"tie at 34 digits, away: up",
       {tie34, false, 34, 0, RoundingMode::NearestAway},
       "0 + 34 1000000000000000000000000000000001"},
      {"tie at 34 digits, fixed, 0 fraction digits, up",
       {tie34, true, 40, 0, RoundingMode::Up},
       "0 + 34 1000000000000000000000000000000001"},
      {"tie at 34 digits, negative, down",
       {RealValue::FromBinary128(FromBits(ToBits(tie34.bits) | (static_cast<u128>(1) << 127))), false, 34, 0,
        RoundingMode::Down},
       "0 - 34 1000000000000000000000000000000001"},
      {"one ulp above 1, 34 digits", {aboveOne, false, 34, 0}, "0 + 1 1000000000000000000000000000000000"},
      {"one ulp above 1, 37 digits, toward zero",
       {aboveOne, false, 37, 0, RoundingMode::TowardZero},
       "0 + 1 1000000000000000000000000000000000192"},
      {"one ulp above 1, 37 digits, up",
       {aboveOne, false, 37, 0, RoundingMode::Up},
       "0 + 1 1000000000000000000000000000000000193"},
  };
  std::vector<char> workspace(64);
  for (const Case& c : cases) {
    DigitResult r;
    ASSERT_TRUE(GenerateDigitsWide(c.request, workspace, r)) << c.label;
    EXPECT_EQ(test::DigitText(r), c.expected) << c.label;
  }
}

TEST(DecimalDigitsWide, DeclinesWhatItCannotDecide) {
  struct Case {
    const char* label;
    DigitRequest request;
  };
  // 10^40 is exact in binary128 (5^40 < 2^113); 34 digits need 10^-7, which
  // is held inexactly, so the exact cut cannot be told from its neighbours.
  const RealValue tenToThe40 = RealValue::FromBinary128(FromBits(Encode(test::Power(5, 40), 40)));
  const Case cases[] = {
      {"binary64 is not taken", {RealValue::FromDouble(0.1), false, 30, 0}},
      {"exact integer through an inexact power of ten", {tenToThe40, false, 34, 0}},
      {"fixed, nothing reaches the last place",
       {RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 0)), true, 10, -3}},
      {"infinity", {RealValue::FromBinary128(MakeBinary128(0x7FFF000000000000, 0)), false, 34, 0}},
      {"zero", {RealValue::FromBinary128(MakeBinary128(0x8000000000000000, 0)), false, 34, 0}},
  };
  std::vector<char> workspace(64);
  for (const Case& c : cases) {
    DigitResult r;
    EXPECT_FALSE(GenerateDigitsWide(c.request, workspace, r)) << c.label;
  }
}

}  // namespace
}  // namespace qmr
