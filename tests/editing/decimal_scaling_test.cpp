// The F edit's scale factor against the compiler's arithmetic. For binary32
// a double (53-bit significand, each step rounded to nearest even) never
// leaves its normal range over 127 steps, so double arithmetic followed by
// one conversion to float is an exact oracle for every value and every k.
// For binary64 it is exact while the steps stay within double's normal range.
// binary128 is compared with __float128 step by step.
#include "editing/decimal_scaling.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <random>

#include "common/sweep.h"

namespace qmr::edit {
namespace {

TEST(DecimalScalingTest, LabelledCases) {
  struct Case {
    const char* label;
    float value;
    int k;
    float expected;
  };
  const Case cases[] = {
      {"-1/3 by 10^5: rounded to 53 bits each step, then once to binary32", -1.0f / 3.0f, 5, -33333.3359375f},
      {"1.13e37 by 10^5 overflows", 1.13e37f, 5, __builtin_inff()},
      {"largest by 10 overflows, sign kept", -FLT_MAX, 1, -__builtin_inff()},
      {"smallest subnormal by 10", 0x1p-149f, 1, 0x1p-149f * 10.0f},
      {"1e-40 divided to nothing", 1e-40f, -10, 0.0f},
      {"1 by 10^-1 rounds the quotient", 1.0f, -1, 0.1f},
  };
  for (const Case& c : cases) {
    const RealValue scaled = ScaleByPowerOfTen(RealValue::FromFloat(c.value), c.k);
    EXPECT_EQ(static_cast<std::uint32_t>(scaled.bits.lo), std::bit_cast<std::uint32_t>(c.expected))
        << c.label;
    EXPECT_EQ(scaled.kind, RealKind::Binary32) << c.label;
  }
}

TEST(DecimalScalingTest, Binary32AgainstDouble) {
  std::mt19937_64 rng(0x5CA1E32);
  for (std::uint64_t n = 0; n < test::SweepCount(300'000); ++n) {
    auto bits = static_cast<std::uint32_t>(rng());
    if (((bits >> 23) & 0xFF) == 0xFF) bits &= ~(1u << 30);  // finite only
    const int k = static_cast<int>(rng() % 256) - 128;
    double x = std::bit_cast<float>(bits);
    for (int i = 0; i < k; ++i) x *= 10.0;
    for (int i = 0; i > k; --i) x /= 10.0;
    const auto expected = std::bit_cast<std::uint32_t>(static_cast<float>(x));
    const RealValue scaled = ScaleByPowerOfTen(RealValue::FromBits32(bits), k);
    ASSERT_EQ(static_cast<std::uint32_t>(scaled.bits.lo), expected)
        << std::hex << "bits 0x" << bits << std::dec << " k " << k;
  }
}

TEST(DecimalScalingTest, Binary64AgainstDouble) {
  std::mt19937_64 rng(0x5CA1E64);
  std::uint64_t compared = 0;
  for (std::uint64_t n = 0; n < test::SweepCount(300'000); ++n) {
    std::uint64_t bits = rng();
    if (((bits >> 52) & 0x7FF) == 0x7FF) bits &= ~(std::uint64_t{1} << 62);
    const int k = static_cast<int>(rng() % 256) - 128;
    double x = std::bit_cast<double>(bits);
    bool normalSteps = std::fabs(x) >= DBL_MIN;
    for (int i = 0; i < k; ++i) x *= 10.0;
    for (int i = 0; i > k && normalSteps; --i) {
      x /= 10.0;
      normalSteps = std::fabs(x) >= DBL_MIN;
    }
    if (!normalSteps) continue;  // double would round to fewer bits than the editor does
    const RealValue scaled = ScaleByPowerOfTen(RealValue::FromBits64(bits), k);
    ASSERT_EQ(scaled.bits.lo, std::bit_cast<std::uint64_t>(x))
        << std::hex << "bits 0x" << bits << std::dec << " k " << k;
    ++compared;
  }
  EXPECT_GT(compared, test::SweepCount(300'000) / 2);
}

TEST(DecimalScalingTest, Binary64SubnormalResultIsRoundedOnce) {
  // 3 x 2^-1074 / 10 = 0.3 x 2^-1074 rounds to 0; 6 x 2^-1074 / 10 to 2^-1074.
  EXPECT_EQ(ScaleByPowerOfTen(RealValue::FromBits64(3), -1).bits.lo, 0u);
  EXPECT_EQ(ScaleByPowerOfTen(RealValue::FromBits64(6), -1).bits.lo, 1u);
  // 2^-1022 / 10 / 10 in the wide range, then one rounding to a subnormal
  // (here the same as rounding the exact quotient once).
  const double expected = 0x1p-1022 / 100.0;
  EXPECT_EQ(ScaleByPowerOfTen(RealValue::FromDouble(0x1p-1022), -2).bits.lo,
            std::bit_cast<std::uint64_t>(expected));
  // Negative zero results keep their sign.
  EXPECT_EQ(ScaleByPowerOfTen(RealValue::FromBits64(0x8000'0000'0000'0001), -3).bits.lo,
            0x8000'0000'0000'0000u);
}

TEST(DecimalScalingTest, Binary128AgainstFloat128) {
  std::mt19937_64 rng(0x5CA1E128);
  for (std::uint64_t n = 0; n < test::SweepCount(20'000); ++n) {
    uint128 bits = (static_cast<uint128>(rng()) << 64) | rng();
    if (((bits >> 112) & 0x7FFF) == 0x7FFF) bits &= ~(static_cast<uint128>(1) << 126);
    const int k = static_cast<int>(rng() % 256) - 128;
    __float128 q = std::bit_cast<__float128>(bits);
    for (int i = 0; i < k; ++i) q = q * 10;
    for (int i = 0; i > k; --i) q = q / 10;
    const RealValue scaled = ScaleByPowerOfTen(RealValue::FromBinary128(FromBits(bits)), k);
    ASSERT_TRUE(ToBits(scaled.bits) == std::bit_cast<uint128>(q))
        << std::hex << "bits 0x" << static_cast<std::uint64_t>(bits >> 64) << "_"
        << static_cast<std::uint64_t>(bits) << std::dec << " k " << k;
  }
}

}  // namespace
}  // namespace qmr::edit
