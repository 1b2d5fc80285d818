// The fast path: whatever it answers equals the exact path's answer, it does
// answer the common requests, and it declines where its error bound cannot
// decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/digit_paths.h"
#include "common/sweep.h"
#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_fast.h"
#include "digits/short_decimal_values.h"

namespace qmr {
namespace {

// Fraction of requests the fast path answered; fails at the first disagreement.
double AgreementSweep(RealKind kind, int biasedLow, int biasedHigh, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const int fractionBits = kind == RealKind::Binary32 ? 23 : 52;
  const test::PathUnderTest run{.path = GenerateDigitsFast, .name = "fast", .digitsOnly = false};
  test::PathCounts counts;
  const std::uint64_t count = test::SweepCount(200000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t biased = static_cast<std::uint64_t>(biasedLow) +
                                 rng() % static_cast<std::uint64_t>(biasedHigh - biasedLow + 1);
    const std::uint64_t fraction = rng() & ((1ull << fractionBits) - 1);
    const std::uint64_t bits = ((rng() & 1) << (fractionBits + (kind == RealKind::Binary32 ? 8 : 11))) |
                               (biased << fractionBits) | fraction;
    DigitRequest request;
    request.value = kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                               : RealValue::FromBits64(bits);
    request.rounding = static_cast<RoundingMode>(rng() % 5);
    request.fixed = (i & 1) != 0;
    request.maxSignificant = request.fixed ? 40 : 1 + static_cast<std::int32_t>(rng() % 18);
    request.fractionDigits = static_cast<std::int32_t>(rng() % 12);
    if (!test::AgreesInMode(run, request, counts)) return 0;
  }
  return static_cast<double>(counts.answered) / static_cast<double>(count);
}

TEST(DecimalDigitsFast, AgreesWithTheExactPathAndAnswersMostTypicalRequests) {
  // Values about 1e-3 .. 1e3, where fixed requests keep within 18 digits.
  EXPECT_GT(AgreementSweep(RealKind::Binary64, 1023 - 10, 1023 + 10, 0xFA57064), 0.9);
  EXPECT_GT(AgreementSweep(RealKind::Binary32, 127 - 10, 127 + 10, 0xFA57032), 0.9);
}

TEST(DecimalDigitsFast, AgreesOverTheWholeExponentRange) {
  // Fixed requests are mostly too long here; significant ones are answered.
  EXPECT_GT(AgreementSweep(RealKind::Binary64, 0, 2046, 0xFA57164), 0.45);
  EXPECT_GT(AgreementSweep(RealKind::Binary32, 0, 254, 0xFA57132), 0.45);
}

TEST(DecimalDigitsFast, DeclinesWhatItCannotDecide) {
  struct Case {
    const char* label;
    DigitRequest request;
  };
  const Case cases[] = {
      {"binary128 is never taken",
       {RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 0)), false, 5, 0}},
      {"more than 18 digits", {RealValue::FromDouble(0.1), false, 19, 0}},
      {"fixed, nothing reaches the last place", {RealValue::FromDouble(0.001), true, 10, 1}},
      {"NaN", {RealValue::FromBits64(0x7FF8000000000000), false, 5, 0}},
      {"zero", {RealValue::FromDouble(0.0), false, 5, 0}},
      // 1e22 is exact in binary64; 17 digits need 10^-5, an inexact table entry,
      // so an exact integer cannot be told from one just above or below.
      {"exact integer through an inexact power of ten", {RealValue::FromDouble(1e22), false, 17, 0}},
  };
  std::vector<char> workspace(64);
  for (const Case& c : cases) {
    DigitResult r;
    EXPECT_FALSE(GenerateDigitsFast(c.request, workspace, r)) << c.label;
  }
}

TEST(DecimalDigitsFast, DecidesExactTiesThroughExactPowersOfTen) {
  // 10^2 and 10^3 are held exactly, so these ties are decided, not declined.
  std::vector<char> workspace(64);
  DigitResult r;
  ASSERT_TRUE(GenerateDigitsFast({RealValue::FromDouble(0.125), false, 2, 0}, workspace, r));
  EXPECT_EQ(test::DigitText(r), "0 + 0 12");
  ASSERT_TRUE(GenerateDigitsFast({RealValue::FromDouble(0.375), false, 2, 0}, workspace, r));
  EXPECT_EQ(test::DigitText(r), "0 + 0 38");
  ASSERT_TRUE(GenerateDigitsFast({RealValue::FromDouble(1234.5), true, 10, 0, RoundingMode::NearestAway},
                                 workspace, r));
  EXPECT_EQ(test::DigitText(r), "0 + 4 1235");
}

// RoundDigitsFast against the exact path: random bit patterns over the whole
// range, and short expansions asked for around their length (exact ties and
// cuts), in every mode and at every digit count it takes.
void RoundedAgreementSweep(RealKind kind, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const int storageBits = kind == RealKind::Binary32 ? 32 : 64;
  std::vector<char> exactSpace(64);
  const std::uint64_t count = test::SweepCount(1000000);
  std::uint64_t answered = 0;
  std::uint64_t answeredTies = 0;
  std::uint64_t ties = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    RealValue value;
    int c = 1 + static_cast<int>(rng() % 18);
    bool tie = false;
    if ((i & 1) == 0) {
      const std::uint64_t bits = rng() & (storageBits == 32 ? 0xFFFFFFFFull : ~0ull);
      value = kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                         : RealValue::FromBits64(bits);
    } else {
      const test::ShortDecimal s = test::RandomShortDecimal(kind, rng);
      value = s.value;
      c = std::clamp(s.digits - 1 + static_cast<int>(rng() % 3), 1, 18);
      tie = c == s.digits - 1;
    }
    const DecodedReal v = Decode(value);
    if (v.cls != RealClass::Finite) continue;
    const auto rounding = static_cast<RoundingMode>(rng() % 5);
    ties += tie ? 1 : 0;
    RoundedDigits fast;
    if (!RoundDigitsFast(v, c, rounding, fast)) continue;
    ++answered;
    answeredTies += tie ? 1 : 0;
    const DigitResult exact = GenerateDigitsExact({value, false, c, 0, rounding}, exactSpace);
    ASSERT_EQ(exact.status, DigitStatus::DigitsReady);
    const std::string want =
        std::string(exact.digits, static_cast<std::size_t>(c)) + " " + std::to_string(exact.exponent);
    const std::string got = std::to_string(fast.q) + " " + std::to_string(fast.exponent);
    ASSERT_EQ(got, want) << "bits 0x" << std::hex << value.bits.lo << std::dec << " digits " << c << " mode "
                         << static_cast<int>(rounding);
  }
  // Most requests are answered, ties included (those through exact powers of ten).
  EXPECT_GT(static_cast<double>(answered) / static_cast<double>(count), 0.8);
  EXPECT_GT(static_cast<double>(answeredTies) / static_cast<double>(ties), 0.5);
}

TEST(DecimalDigitsFast, RoundedDigitsAgreeWithTheExactPath) {
  RoundedAgreementSweep(RealKind::Binary64, 0x20D64);
  RoundedAgreementSweep(RealKind::Binary32, 0x20D32);
}

TEST(DecimalDigitsFast, RoundedDigitsCarryIntoANewDecade) {
  // 9.5 to one digit: a tie carried into "1", one decade up. 12.5 and 10.25
  // lie in a binade whose first decimal exponent guess is one too low: their
  // ties are found in the digit dropped after the scaling.
  struct Case {
    double value;
    int c;
    RoundingMode mode;
    std::uint64_t q;
    std::int32_t exponent;
  };
  const Case cases[] = {
      {9.5, 1, RoundingMode::NearestEven, 1, 2},
      {9.5, 1, RoundingMode::TowardZero, 9, 1},
      {-9.5, 1, RoundingMode::Down, 1, 2},
      {-9.5, 1, RoundingMode::Up, 9, 1},
      {9999.75, 4, RoundingMode::NearestAway, 1000, 5},
      {9999.75, 5, RoundingMode::NearestEven, 99998, 4},
      {8.5, 1, RoundingMode::NearestEven, 8, 1},
      {8.5, 1, RoundingMode::NearestAway, 9, 1},
      {12.5, 2, RoundingMode::NearestEven, 12, 2},
      {12.5, 2, RoundingMode::NearestAway, 13, 2},
      {10.25, 3, RoundingMode::NearestEven, 102, 2},
      {10.25, 3, RoundingMode::Up, 103, 2},
      {-10.25, 3, RoundingMode::Up, 102, 2},
      {12.625, 2, RoundingMode::TowardZero, 12, 2},
  };
  for (const Case& c : cases) {
    RoundedDigits r;
    ASSERT_TRUE(RoundDigitsFast(Decode(RealValue::FromDouble(c.value)), c.c, c.mode, r)) << c.value;
    EXPECT_EQ(r.q, c.q) << c.value << " to " << c.c;
    EXPECT_EQ(r.exponent, c.exponent) << c.value << " to " << c.c;
  }
}

}  // namespace
}  // namespace qmr
