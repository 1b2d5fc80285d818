// The long binary32/binary64 path (19 to 37 digits): whatever it answers
// equals the exact path's answer in every rounding mode, over seeded families
// aimed at its error bound (exact and near ties and exact cuts at 19 to 37
// digits, values next to powers of ten, subnormals, both ends of the range,
// and fixed-point requests like the G probe's 17 fraction digits); it answers
// nearly every request away from an exact cut, and declines where its bound
// cannot decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/digit_paths.h"
#include "common/sweep.h"
#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_integer.h"
#include "digits/decimal_digits_long.h"
#include "digits/rough_power_of_ten.h"

namespace qmr {
namespace {

using u128 = unsigned __int128;


enum class Family { AnyFinite, Typical, Subnormal, NearPowerOfTen, Tie, ExactCut };

struct Sample {
  RealValue value;
  Family family = Family::AnyFinite;
  int digits = 0;    // Tie and ExactCut: the count at which the cut is exact
  int fraction = 0;  // ... and the fraction digits that put it there
};

RealValue Make(RealKind kind, std::uint64_t bits) {
  return kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                    : RealValue::FromBits64(bits);
}

// The encoding of w * 2^e, w < 2^p, in the normal range.
std::uint64_t Encode(RealKind kind, std::uint64_t w, int e) {
  const RealFormat f = FormatOf(kind);
  const int shift = f.fractionBits + 1 - (64 - std::countl_zero(w));
  w <<= shift;
  e -= shift;
  const int biased = e + f.exponentBias + f.fractionBits;
  EXPECT_TRUE(biased >= 1 && biased < (1 << f.exponentBits) - 1) << "built outside the normal range";
  return (static_cast<std::uint64_t>(biased) << f.fractionBits) | (w & ((1ull << f.fractionBits) - 1));
}

// Tie: v = w / 2^(s+1), w odd, so v * 10^s = 5^s w / 2 = q + 1/2 exactly with
// q of `digits` digits. ExactCut: v = w / 2^s, v * 10^s = 5^s w. Some are
// nudged by one or two units in the last place.
bool AtTheCut(std::mt19937_64& rng, RealKind kind, bool tie, Sample& out) {
  const int p = FormatOf(kind).fractionBits + 1;
  out.family = tie ? Family::Tie : Family::ExactCut;
  out.digits = 19 + static_cast<int>(rng() % 19);
  const int s = static_cast<int>(rng() % 56);
  const u128 five = test::Power(5, s);
  const u128 top = test::Power(10, out.digits);
  const u128 low = tie ? 2 * (top / 10) + 1 : top / 10;
  const u128 high = tie ? 2 * top - 1 : top - 1;
  const u128 wLow = (low + five - 1) / five;
  const u128 wHigh = std::min<u128>(high / five, (static_cast<u128>(1) << p) - 1);
  if (wLow > wHigh) return false;
  u128 w = wLow + ((static_cast<u128>(rng()) << 64) | rng()) % (wHigh - wLow + 1);
  if (tie && (w & 1) == 0) w = w + 1 <= wHigh ? w + 1 : w - 1;
  if (w < wLow || (tie && (w & 1) == 0)) return false;
  out.fraction = s;
  std::uint64_t bits = Encode(kind, static_cast<std::uint64_t>(w), tie ? -(s + 1) : -s);
  switch (rng() % 4) {
    case 0: bits += 1 + rng() % 2; break;
    case 1: bits -= 1 + rng() % 2; break;
    default: break;
  }
  out.value = Make(kind, bits | ((rng() & 1) << (FormatOf(kind).storageBits - 1)));
  return true;
}

Sample MakeSample(std::mt19937_64& rng, RealKind kind, std::uint64_t i) {
  const RealFormat f = FormatOf(kind);
  const std::uint64_t sign = (rng() & 1) << (f.storageBits - 1);
  const std::uint64_t fraction = rng() & ((1ull << f.fractionBits) - 1);
  const std::uint64_t maxBiased = (1ull << f.exponentBits) - 1;
  Sample out;
  switch (i % 8) {
    case 0: out.value = Make(kind, sign | ((rng() % maxBiased) << f.fractionBits) | fraction); return out;
    case 1:
      out.family = Family::Typical;
      out.value = Make(kind, sign | ((f.exponentBias - 100 + rng() % 200) << f.fractionBits) | fraction);
      return out;
    case 2:
      out.family = Family::Subnormal;
      out.value = Make(kind, sign | std::max<std::uint64_t>(fraction >> (rng() % f.fractionBits), 1));
      return out;
    case 3: {  // a few units in the last place around a power of ten
      out.family = Family::NearPowerOfTen;
      const int range = kind == RealKind::Binary32 ? 37 : 307;
      const __float128 p = test::RoughPowerOfTen(-range + static_cast<int>(rng() % (2 * range + 1)));
      const std::uint64_t bits = kind == RealKind::Binary32
                                     ? std::bit_cast<std::uint32_t>(static_cast<float>(p))
                                     : std::bit_cast<std::uint64_t>(static_cast<double>(p));
      out.value = Make(kind, (bits + rng() % 7 - 3) | sign);
      return out;
    }
    default:
      while (!AtTheCut(rng, kind, i % 8 < 6, out)) {
      }
      return out;
  }
}

// The decimal exponent to within one, from the binary one.
int RoughExponent(const RealValue& v) {
  const DecodedReal d = Decode(v);
  return static_cast<int>(std::floor((BitLength(d.significand) + d.exponent) * 0.30103));
}

DigitRequest RequestFor(std::mt19937_64& rng, const Sample& sample, std::uint64_t i) {
  DigitRequest r;
  r.value = sample.value;
  const bool atCut = sample.family == Family::Tie || sample.family == Family::ExactCut;
  switch ((i / 8) % 4) {
    case 0:  // the digit count of the cut, or 19 to 40
      r.maxSignificant = atCut ? sample.digits : 19 + static_cast<int>(rng() % 22);
      break;
    case 1:  // fixed-point, the last place at the cut or 19 to 40 digits down
      r.fixed = true;
      r.maxSignificant = 100;
      r.fractionDigits = atCut ? sample.fraction : 18 + static_cast<int>(rng() % 23) - RoughExponent(r.value);
      break;
    case 2:  // the G probe: 17 fraction digits, however many digits that keeps
      r.fixed = true;
      r.maxSignificant = 100;
      r.fractionDigits = 17;
      break;
    default:  // any count
      r.maxSignificant = 1 + static_cast<int>(rng() % 40);
      break;
  }
  return r;
}

// Fails at the first disagreement.
test::PathCounts Sweep(RealKind kind, std::uint64_t seed, std::uint64_t values, bool awayFromCuts) {
  std::mt19937_64 rng(seed);
  // Away from the cuts, whole numbers are left to their own path.
  const test::PathUnderTest run{.path = GenerateDigitsLong,
                                .name = "long",
                                .leaveTo = awayFromCuts ? GenerateDigitsInteger : nullptr};
  test::PathCounts counts;
  for (std::uint64_t i = 0; i < values; ++i) {
    const Sample sample = MakeSample(rng, kind, awayFromCuts ? i % 4 : i);
    if (!test::AgreesInEveryMode(run, RequestFor(rng, sample, i), counts)) break;
  }
  return counts;
}

struct Shard {
  RealKind kind;
  std::uint64_t seed;
};

class DecimalDigitsLongSweep : public testing::TestWithParam<Shard> {};

// 2,000,000 values, each in all five modes, in shards that run side by side.
TEST_P(DecimalDigitsLongSweep, AgreesWithTheExactPathInEveryMode) {
  const std::uint64_t values = test::SweepCount(500000);
  const test::PathCounts counts = Sweep(GetParam().kind, GetParam().seed, values, false);
  if (HasFailure()) return;
  // Half the values are at or next to an exact cut; those through an exact
  // power of ten (all true ties at these lengths) are decided too.
  EXPECT_GT(static_cast<double>(counts.answered) / static_cast<double>(counts.requests), 0.8);
  EXPECT_GT(counts.tiesSeen, values / 40) << "exact ties reached";
}

INSTANTIATE_TEST_SUITE_P(Shards, DecimalDigitsLongSweep,
                         testing::Values(Shard{RealKind::Binary64, 0x10A6640},
                                         Shard{RealKind::Binary64, 0x10A6641},
                                         Shard{RealKind::Binary32, 0x10A6320},
                                         Shard{RealKind::Binary32, 0x10A6321}));

TEST(DecimalDigitsLong, AnswersAlmostEverythingAwayFromTheCut) {
  for (RealKind kind : {RealKind::Binary32, RealKind::Binary64}) {
    const std::uint64_t values = test::SweepCount(40000);
    const test::PathCounts counts = Sweep(kind, 0x10A6B00 + static_cast<std::uint64_t>(kind), values, true);
    if (HasFailure()) return;
    EXPECT_GT(static_cast<double>(counts.answered) / static_cast<double>(counts.requests), 0.999);
  }
}

TEST(DecimalDigitsLong, DecidesTiesThroughExactPowersOfTen) {
  // 2^-53 = 1.1102230246251565404236316680908203125e-16: 38 digits, so one
  // less is an exact tie, reached through 10^52, held exactly.
  const RealValue tiny = RealValue::FromDouble(0x1p-53);
  struct Case {
    const char* label;
    DigitRequest request;
    const char* expected;
  };
  const Case cases[] = {
      {"tie at 37 digits, to even: down",
       {tiny, false, 37, 0, RoundingMode::NearestEven},
       "0 + -15 1110223024625156540423631668090820312"},
      {"tie at 37 digits, away: up",
       {tiny, false, 37, 0, RoundingMode::NearestAway},
       "0 + -15 1110223024625156540423631668090820313"},
      {"the same tie in fixed-point mode, negative, down",
       {RealValue::FromDouble(-0x1p-53), true, 100, 52, RoundingMode::Down},
       "0 - -15 1110223024625156540423631668090820313"},
      {"last place at the units: 0.5 is a tie, away: up",
       {RealValue::FromDouble(0.5), true, 100, 0, RoundingMode::NearestAway},
       "0 + 1 1"},
      {"last place at the units: 0.5 is a tie, to even: zero",
       {RealValue::FromFloat(-0.5f), true, 100, 0, RoundingMode::NearestEven},
       "11 - 0 "},
      {"binary32 0.05 is a little above a half of 0.1: to even, up",
       {RealValue::FromFloat(0.05f), true, 100, 1, RoundingMode::NearestEven},
       "0 + 0 1"},
      {"binary64 0.05 is a little above a half of 0.1: toward zero, zero",
       {RealValue::FromDouble(0.05), true, 100, 1, RoundingMode::TowardZero},
       "11 + 0 "},
      {"two places above the first digit: up gives one unit",
       {RealValue::FromDouble(0.001), true, 100, 1, RoundingMode::Up},
       "0 + 0 1"},
      {"two places above the first digit: to even gives zero",
       {RealValue::FromDouble(-0.001), true, 100, 1, RoundingMode::NearestEven},
       "11 - 0 "},
      // 10 + 2^-36 = 10.000000000014551915228366851806640625, 38 digits: its
      // binade [8, 16) straddles 10, so the first decade tried is one too low.
      {"a decade above the first guess, tie at 37 digits, to even: down",
       {RealValue::FromDouble(10 + 0x1p-36), false, 37, 0, RoundingMode::NearestEven},
       "0 + 2 1000000000001455191522836685180664062"},
      {"a decade above the first guess, tie at 37 digits, away: up",
       {RealValue::FromDouble(10 + 0x1p-36), false, 37, 0, RoundingMode::NearestAway},
       "0 + 2 1000000000001455191522836685180664063"},
      {"a decade above the first guess, a quarter below 36 digits, up",
       {RealValue::FromDouble(10 + 0x1p-36), false, 36, 0, RoundingMode::Up},
       "0 + 2 100000000000145519152283668518066407"},
      {"a decade above the first guess, fixed-point: the last place stays, tie to even",
       {RealValue::FromDouble(-10 - 0x1p-36), true, 100, 35, RoundingMode::NearestEven},
       "0 - 2 1000000000001455191522836685180664062"},
      {"a decade above the first guess, fixed-point capped at 36 digits, down",
       {RealValue::FromDouble(-10 - 0x1p-36), true, 36, 35, RoundingMode::Down},
       "0 - 2 100000000000145519152283668518066407"},
      {"past 37 digits: rounded at 37, zeros after",
       {tiny, false, 40, 0, RoundingMode::Up},
       "0 + -15 1110223024625156540423631668090820313000"},
  };
  std::vector<char> workspace(128);
  for (const Case& c : cases) {
    DigitResult r;
    ASSERT_TRUE(GenerateDigitsLong(c.request, workspace, r)) << c.label;
    EXPECT_EQ(test::DigitText(r), c.expected) << c.label;
  }
}

TEST(DecimalDigitsLong, DeclinesWhatItCannotDecide) {
  struct Case {
    const char* label;
    DigitRequest request;
  };
  // 5^22 * 2^110 = 10^22 * 2^88: 49 digits ending in 22 zeros; 27 digits need
  // 10^-22, held inexactly, so the exact cut cannot be told from its neighbours.
  const RealValue cut = RealValue::FromDouble(std::ldexp(2384185791015625.0, 110));
  const Case cases[] = {
      {"binary128 is not taken",
       {RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 0)), false, 30, 0}},
      {"exact cut through an inexact power of ten", {cut, false, 27, 0}},
      {"the same cut in fixed-point mode", {cut, true, 100, -22}},
      {"infinity", {RealValue::FromBits64(0x7FF0000000000000), false, 30, 0}},
      {"zero", {RealValue::FromFloat(-0.0f), false, 30, 0}},
  };
  std::vector<char> workspace(128);
  for (const Case& c : cases) {
    DigitResult r;
    EXPECT_FALSE(GenerateDigitsLong(c.request, workspace, r)) << c.label;
  }
}

}  // namespace
}  // namespace qmr
