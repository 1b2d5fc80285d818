/*
 * Checks each integer and real model constant against a value computed on its own. For the integer
 * models and for binary32 and binary64 the checks use std::numeric_limits, frexp, ldexp and log10.
 * For binary128 the checks read the exponent and fraction fields of the encoding and use
 * test::Float128 oracle products and limits. Each template helper runs once per storage type and
 * checks both the stored bit patterns and the relations between the constants.
 */
#include "numeric/model_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/binary128_samples.h"
#include "numeric/float128_oracle.h"

namespace qmr {
namespace {

using test::Hex;

// Each constant is checked against a computation of its own: the limits the
// compiler and the C library know, arithmetic on the values, logarithms.

template <class Int>
void ExpectIntegerModel(const IntegerModel& m) {
  EXPECT_EQ(m.digits, std::numeric_limits<Int>::digits);
  EXPECT_EQ(m.huge, static_cast<std::int64_t>(std::numeric_limits<Int>::max()));
  // The largest model value is 2^q - 1, and the storage also holds -2^q.
  EXPECT_EQ(static_cast<std::uint64_t>(m.huge), (std::uint64_t{1} << m.digits) - 1);
  // The two's-complement minimum is -huge - 1; for int8 that is -127 - 1 = -128.
  EXPECT_EQ(-m.huge - 1, static_cast<std::int64_t>(std::numeric_limits<Int>::min()));
  int decimalDigits = 0;
  // Counts the decimal digits of huge by repeated division. For int8, 127 → 12 → 1 → 0 gives 3
  // digits, so range must be 2.
  for (std::int64_t v = m.huge; v != 0; v /= 10) ++decimalDigits;
  EXPECT_EQ(m.range, decimalDigits - 1);  // floor(log10(huge))
}

TEST(IntegerModels, MatchTheirStorage) {
  ExpectIntegerModel<std::int8_t>(kInt1Model);
  ExpectIntegerModel<std::int16_t>(kInt2Model);
  ExpectIntegerModel<std::int32_t>(kInt4Model);
  ExpectIntegerModel<std::int64_t>(kInt8Model);
}

long double Log10Two() { return std::log10(2.0L); }

template <class Real, class Bits>
void ExpectHardwareRealModel(const RealModel<Bits>& m) {
  using Limits = std::numeric_limits<Real>;
  // Turns a stored pattern back into a Real, so comparisons through value() are numeric while
  // comparisons of Bits fields are bitwise.
  auto value = [](Bits b) { return std::bit_cast<Real>(b); };
  EXPECT_EQ(value(m.one), Real{1});
  int exponent = 0;
  const Real fraction = std::frexp(Real{1}, &exponent);  // model form: 1 = 2^1 * 0.5
  EXPECT_EQ(m.fractionOfOne, std::bit_cast<Bits>(fraction));
  EXPECT_EQ(m.exponentOfOne, exponent);
  EXPECT_EQ(m.epsilon, std::bit_cast<Bits>(Limits::epsilon()));
  EXPECT_EQ(m.huge, std::bit_cast<Bits>(Limits::max()));
  EXPECT_EQ(m.tiny, std::bit_cast<Bits>(Limits::min()));
  // For binary32, min_exponent is -125, so tiny must equal 2^-126.
  EXPECT_EQ(value(m.tiny), std::ldexp(Real{1}, m.minExponent - 1));
  EXPECT_EQ(m.spacingOfOne, m.epsilon);
  EXPECT_EQ(value(m.spacingOfOne) * value(m.rrspacingOfOne), Real{1});
  EXPECT_EQ(value(m.rrspacingOfOne), std::ldexp(Real{1}, m.digits - 1));
  EXPECT_EQ(m.digits, Limits::digits);
  EXPECT_EQ(m.maxExponent, Limits::max_exponent);
  EXPECT_EQ(m.minExponent, Limits::min_exponent);
  // Worked: binary32 gives floor(23 * 0.30103) = floor(6.92) = 6; binary64 gives floor(52 *
  // 0.30103) = 15.
  EXPECT_EQ(m.precision, static_cast<int>(std::floor((m.digits - 1) * Log10Two())));
  const long double log10Huge = std::log10(static_cast<long double>(value(m.huge)));
  const long double minusLog10Tiny = -std::log10(static_cast<long double>(value(m.tiny)));
  // For binary32, log10(huge) is about 38.53 and -log10(tiny) about 37.93, so range is 37.
  EXPECT_EQ(m.range, static_cast<int>(std::floor(std::min(log10Huge, minusLog10Tiny))));
}

TEST(RealModels, Binary32) { ExpectHardwareRealModel<float>(kReal4Model); }
TEST(RealModels, Binary64) { ExpectHardwareRealModel<double>(kReal8Model); }

// log10 of a positive finite binary128, from its fields.
long double Log10Of(Binary128 v) {
  // FractionOf holds the 112 stored fraction bits; shifting right by 48 keeps the top 64, and
  // scaling by 2^-64 puts them in [0, 1), which is enough precision for a floor of the result.
  const long double significand =
      1.0L + std::ldexp(static_cast<long double>(FractionOf(v) >> 48), -64);  // top 64 fraction bits
  return std::log10(significand) +
         (static_cast<long double>(BiasedExponentOf(v)) - kBinary128ExponentBias) * Log10Two();
}

TEST(RealModels, Binary128) {
  const RealModel<Binary128>& m = kReal16Model;
  // Sign 0 and biased exponent one above the bias, so the value is 2.
  const Binary128 two = MakeBinary128(0x4000000000000000, 0);
  // One is 0.5 * 2^1 in model form, so fractionOfOne doubled must give one's exact encoding.
  EXPECT_EQ(Hex(test::Float128Product(m.fractionOfOne, two)), Hex(m.one));
  EXPECT_EQ(Hex(m.epsilon), Hex(test::Float128Epsilon()));
  EXPECT_EQ(Hex(m.spacingOfOne), Hex(m.epsilon));
  EXPECT_EQ(Hex(m.huge), Hex(test::Float128Huge()));
  EXPECT_EQ(Hex(m.tiny), Hex(test::Float128Tiny()));
  EXPECT_EQ(Hex(test::Float128Product(m.spacingOfOne, m.rrspacingOfOne)), Hex(m.one));
  // tiny = 2^(minexponent - 1), huge = (1 - 2^-p) * 2^maxexponent, both read off the fields.
  EXPECT_EQ(static_cast<int>(BiasedExponentOf(m.tiny)) - kBinary128ExponentBias, m.minExponent - 1);
  EXPECT_EQ(FractionOf(m.tiny), 0u);
  EXPECT_EQ(static_cast<int>(BiasedExponentOf(m.huge)) - kBinary128ExponentBias + 1, m.maxExponent);
  // Every fraction bit is set: 2^112 - 1 when digits is 113.
  EXPECT_EQ(FractionOf(m.huge), (uint128{1} << (m.digits - 1)) - 1);
  EXPECT_EQ(static_cast<int>(BiasedExponentOf(m.rrspacingOfOne)) - kBinary128ExponentBias, m.digits - 1);
  EXPECT_EQ(m.exponentOfOne, static_cast<int>(BiasedExponentOf(m.one)) - kBinary128ExponentBias + 1);
  EXPECT_EQ(m.digits, kBinary128FractionBits + 1);
  EXPECT_EQ(m.precision, static_cast<int>(std::floor((m.digits - 1) * Log10Two())));
  EXPECT_EQ(m.range, static_cast<int>(std::floor(std::min(Log10Of(m.huge), -Log10Of(m.tiny)))));
}

}  // namespace
}  // namespace qmr
