// Rounding at the d-th place as one whole number of units: its answer is
// the exact path's fixed-point answer in every mode, over bit patterns of
// the whole range, ties at the d-th place and their neighbours, and short
// expansions; it declines exactly the values of 10^18 units or more.
#include "digits/fixed_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/digit_paths.h"
#include "common/sweep.h"
#include "digits/decimal_digits_exact.h"
#include "digits/short_decimal_values.h"

namespace qmr {
namespace {

// The value as RoundFixedUnits gives it, from the exact path's fixed-point
// answer: its digits down to the d-th after the point as one integer.
std::uint64_t ExactUnits(const RealValue& value, int d, RoundingMode rounding) {
  std::vector<char> space(96);
  const DigitResult exact = GenerateDigitsExact({value, true, 60, d, rounding}, space);
  if (exact.status == DigitStatus::ZeroResult) return 0;
  EXPECT_EQ(exact.status, DigitStatus::DigitsReady);
  EXPECT_EQ(exact.count, exact.exponent + d);
  std::uint64_t q = 0;
  for (std::int32_t i = 0; i < exact.count; ++i) q = q * 10 + static_cast<std::uint64_t>(exact.digits[i] - '0');
  return q;
}

// The digits of |v| 10^d truncated, as the exact path counts them: 19 or
// more from 10^18 units on.
std::int64_t UnitDigits(const RealValue& value, int d) {
  std::vector<char> space(96);
  const DigitResult exact = GenerateDigitsExact({value, true, 60, d, RoundingMode::TowardZero}, space);
  return exact.status == DigitStatus::ZeroResult ? 0 : std::int64_t{exact.exponent} + d;
}

TEST(FixedUnits, AgreeWithTheExactPath) {
  std::mt19937_64 rng(0xF1CED);
  const std::uint64_t count = test::SweepCount(1000000);
  std::uint64_t answered = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = (i & 8) != 0 ? RealKind::Binary32 : RealKind::Binary64;
    // Mostly the digits of a table's fields, now and then any the contract allows.
    const int d = static_cast<int>(rng() % ((i & 7) == 0 ? 20 : 18));
    RealValue value;
    switch (i % 3) {
      case 0: {  // any bit pattern: the whole exponent range, subnormals among them
        const std::uint64_t bits = rng();
        value = kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                           : RealValue::FromBits64(bits);
        break;
      }
      case 1: value = test::RandomTieAtPlace(kind, d, rng); break;
      default: value = test::RandomShortDecimal(kind, rng).value; break;
    }
    const DecodedReal v = Decode(value);
    if (v.cls != RealClass::Finite) continue;
    const auto rounding = static_cast<RoundingMode>(rng() % 5);
    std::uint64_t q = 0;
    if (!RoundFixedUnits(v, d, rounding, q)) {
      // Declined only where the units outgrow the promise.
      ASSERT_GE(UnitDigits(value, d), 19) << "bits 0x" << std::hex << value.bits.lo << std::dec << " d " << d;
      continue;
    }
    ++answered;
    ASSERT_EQ(q, ExactUnits(value, d, rounding)) << "bits 0x" << std::hex << value.bits.lo << std::dec
                                                 << " d " << d << " mode " << static_cast<int>(rounding);
    ASSERT_LE(q, test::Power(10, 18));
  }
  // Half the bit patterns are beyond 10^18 units; the ties and short values mostly are not.
  EXPECT_GT(answered, count / 2);
}

TEST(FixedUnits, AtTheEdges) {
  struct Case {
    const char* label;
    RealValue value;
    int d;
    RoundingMode mode;
    bool answers;
    std::uint64_t q;
  };
  const Case cases[] = {
      {"a tie to even", RealValue::FromDouble(2.0625), 3, RoundingMode::NearestEven, true, 2062},
      {"a tie away", RealValue::FromDouble(-2.0625), 3, RoundingMode::NearestAway, true, 2063},
      {"a carry into a new digit", RealValue::FromDouble(9.9996), 3, RoundingMode::NearestEven, true, 10000},
      {"below half a unit", RealValue::FromDouble(0.0004), 3, RoundingMode::NearestEven, true, 0},
      {"below half a unit, up", RealValue::FromDouble(0.0004), 3, RoundingMode::Up, true, 1},
      {"far below a unit, up", RealValue::FromBits64(1), 0, RoundingMode::Up, true, 1},
      {"far below a unit, negative, down", RealValue::FromBits64(0x8000000000000001), 17, RoundingMode::Down,
       true, 1},
      {"far below a unit, toward zero", RealValue::FromBits32(1), 5, RoundingMode::TowardZero, true, 0},
      {"just below 10^18 units", RealValue::FromDouble(999999999999999872.0), 0, RoundingMode::Up, true,
       999999999999999872},
      {"a whole number, shifted up", RealValue::FromDouble(0x1p59), 0, RoundingMode::NearestEven, true,
       576460752303423488},
      {"10^18 units", RealValue::FromDouble(1e15), 3, RoundingMode::NearestEven, false, 0},
      {"a whole number past 10^18", RealValue::FromDouble(0x1p60), 0, RoundingMode::NearestEven, false, 0},
      {"19 places", RealValue::FromDouble(0.0625), 19, RoundingMode::NearestEven, true, 625000000000000000},
      {"far above", RealValue::FromDouble(1e300), 0, RoundingMode::NearestEven, false, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t q = 0;
    ASSERT_EQ(RoundFixedUnits(Decode(c.value), c.d, c.mode, q), c.answers) << c.label;
    if (c.answers) {
      EXPECT_EQ(q, c.q) << c.label;
      EXPECT_EQ(q, ExactUnits(c.value, c.d, c.mode)) << c.label;
    }
  }
}

}  // namespace
}  // namespace qmr
