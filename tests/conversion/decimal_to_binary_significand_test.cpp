// The significand form of decimal to binary against the text form on the
// same number in every kind and mode: the oracle sweep's families cut to at
// most 38 digits (where the fast and wide paths decline most), with zero,
// trailing zeros and exponents past the ranges of every kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "common/sweep.h"
#include "conversion/binary_oracle.h"
#include "conversion/decimal_to_binary.h"

namespace qmr {
namespace {

constexpr RoundingMode kAllModes[] = {RoundingMode::NearestEven, RoundingMode::TowardZero, RoundingMode::Up,
                                      RoundingMode::Down, RoundingMode::NearestAway};
constexpr RealKind kAllKinds[] = {RealKind::Binary32, RealKind::Binary64, RealKind::Binary128};

uint128 ValueOfDigits(const std::string& digits) {
  uint128 w = 0;
  for (const char d : digits) w = w * 10 + static_cast<unsigned>(d - '0');
  return w;
}

void ExpectSameAsText(bool negative, const std::string& digits, std::int64_t exponent) {
  const uint128 w = ValueOfDigits(digits);
  for (const RealKind kind : kAllKinds) {
    for (const RoundingMode mode : kAllModes) {
      const RealValue text = DecimalToBinary(DecimalNumber{negative, digits, exponent}, kind, mode);
      const Binary128 significand = DecimalToBinary(negative, w, exponent, kind, mode);
      ASSERT_EQ(test::Hex(ToBits(significand), kind), test::Hex(ToBits(text.bits), kind))
          << (negative ? "-" : "") << digits << "e" << exponent << " kind " << static_cast<int>(kind) << " mode "
          << static_cast<int>(mode);
    }
  }
}

TEST(DecimalToBinarySignificand, AgreesWithTheTextFormOnTheOracleFamilies) {
  std::mt19937_64 random(0x5161'F1CA);
  for (const RealKind family : kAllKinds) {
    test::DecimalCaseSource source(family, 0x5160 + static_cast<std::uint64_t>(family));
    for (std::uint64_t i = 0; i < test::SweepCount(30'000); ++i) {
      const test::DecimalCase c = source.Next();
      // A cut of 1 to 38 digits: the exponent moves with what is cut off.
      const std::size_t keep = 1 + random() % 38;
      const std::string digits = c.digits.substr(0, keep);
      const std::int64_t exponent = c.exponent + static_cast<std::int64_t>(c.digits.size() - digits.size());
      ExpectSameAsText(c.negative, digits, exponent);
    }
  }
}

TEST(DecimalToBinarySignificand, ZerosTrailingZerosAndFarExponents) {
  std::mt19937_64 random(0x2E405);
  const std::int64_t kExponents[] = {-1'000'000, -5000, -4970, -1001, -1000, -400, -324, -46, 0, 39,
                                     308,        309,   1000,  1001,  4932,  4941, 1'000'000};
  for (const std::int64_t exponent : kExponents) {
    ExpectSameAsText(false, "0", exponent);
    ExpectSameAsText(true, "0", exponent);
    for (int i = 0; i < 40; ++i) {
      std::string digits = std::to_string(1 + random() % 999'999'999);
      digits.append(random() % 30, '0');
      if (digits.size() > 38) digits.resize(38);
      ExpectSameAsText(random() % 2 == 0, digits, exponent - static_cast<std::int64_t>(random() % 40));
    }
  }
  // The largest significands of each word size.
  ExpectSameAsText(false, "18446744073709551615", -20);
  ExpectSameAsText(false, "18446744073709551616", -20);
  ExpectSameAsText(true, "99999999999999999999999999999999999999", -4970);
  ExpectSameAsText(false, "99999999999999999999999999999999999999", 4894);
}

}  // namespace
}  // namespace qmr
