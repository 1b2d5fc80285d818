// qmr-edit's exact expansion of binary128 values over the whole exponent
// range (the longest expansions, built by repeated squaring) and of binary32
// and binary64 values against the digit tests' plain big-integer oracle, with
// the ends of the ranges and the exponents whose binary forms exercise every
// step of the squaring.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/sweep.h"
#include "digits/decimal_oracle.h"
#include "tools/exact_decimal.h"

namespace qmr::tools {
namespace {

using u128 = unsigned __int128;

std::string FromOracle(const RealValue& v) {
  const test::DecimalExpansion e = test::ExpandExactly(v);
  std::string text;
  if (e.exponent <= 0) {
    text = "0." + std::string(static_cast<std::size_t>(-e.exponent), '0') + e.digits;
  } else if (static_cast<std::size_t>(e.exponent) >= e.digits.size()) {
    text = e.digits + std::string(static_cast<std::size_t>(e.exponent) - e.digits.size(), '0');
  } else {
    text = e.digits.substr(0, static_cast<std::size_t>(e.exponent)) + "." +
           e.digits.substr(static_cast<std::size_t>(e.exponent));
  }
  return e.negative ? "-" + text : text;
}

RealValue Make(bool negative, std::uint32_t biased, u128 fraction) {
  const u128 bits = (static_cast<u128>(negative) << 127) | (static_cast<u128>(biased) << 112) |
                    (fraction & ((static_cast<u128>(1) << 112) - 1));
  return RealValue::FromBinary128(FromBits(bits));
}

TEST(ExactDecimal, Binary128OverTheWholeRangeMatchesTheOracle) {
  std::vector<RealValue> values = {
      Make(false, 0, 1),                           // 2^-16494
      Make(true, 0, ~static_cast<u128>(0)),        // the largest subnormal
      Make(false, 1, 0),                           // the smallest normal
      Make(false, 0x7FFE, ~static_cast<u128>(0)),  // the largest finite value
      Make(false, 16383 + 112 + 1024, 0),          // 2^1024: one squaring chain, no factor
      Make(false, 16383 + 112 + 1023, 1),          // M * 2^1023: every bit of the power set
      Make(true, 16383 - 4096, (static_cast<u128>(1) << 111) + 12345),
      Make(false, 16383 - 4095, 5),
  };
  std::mt19937_64 rng(0xE8AC7);
  const std::uint64_t count = test::SweepCount(2000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const u128 fraction = (static_cast<u128>(rng()) << 64) | rng();
    const auto biased = static_cast<std::uint32_t>(rng() % 0x7FFF);  // subnormals included
    values.push_back(Make((rng() & 1) != 0, biased, fraction));
  }
  // The smallest and the largest binade, where the longest numbers are built.
  for (std::uint64_t i = 0; i < count / 8; ++i) {
    const u128 fraction = (static_cast<u128>(rng()) << 64) | rng();
    values.push_back(Make((rng() & 1) != 0, 0, fraction >> (rng() % 113)));
    values.push_back(Make((rng() & 1) != 0, 0x7FFE, fraction));
  }
  for (const RealValue& v : values) {
    if (Decode(v).cls != RealClass::Finite) continue;
    ASSERT_EQ(ExactDecimal(v), FromOracle(v)) << std::hex << v.bits.hi << " " << v.bits.lo;
  }
}

// binary32 and binary64 over every encoding's exponent, subnormals included,
// and the ends of their ranges.
TEST(ExactDecimal, Binary32AndBinary64MatchTheOracle) {
  std::vector<RealValue> values = {
      RealValue::FromFloat(0x1p-149F),
      RealValue::FromFloat(0x1.FFFFFEp127F),
      RealValue::FromFloat(-0.1F),
      RealValue::FromDouble(0x1p-1074),
      RealValue::FromDouble(0x1.FFFFFFFFFFFFFp1023),
      RealValue::FromDouble(0.1),
      RealValue::FromDouble(-1e23),
      RealValue::FromDouble(123456789.0),
  };
  std::mt19937_64 rng(0xE8AC8);
  const std::uint64_t count = test::SweepCount(4000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t bits = rng();
    values.push_back(RealValue::FromBits32(static_cast<std::uint32_t>(bits)));
    values.push_back(RealValue::FromBits64(bits));
  }
  for (const RealValue& v : values) {
    if (Decode(v).cls != RealClass::Finite) continue;
    ASSERT_EQ(ExactDecimal(v), FromOracle(v)) << static_cast<int>(v.kind) << " " << std::hex << v.bits.lo;
  }
}

}  // namespace
}  // namespace qmr::tools
