// A real field's value against the conversion of the digits and exponent
// the field was made from: over seeded random fields of every length up to
// past two words of digits (leading zeros, a point or none, the exponent in
// each of its forms, blanks around), in every kind, rounding mode, decimal
// symbol and scale factor. The conversion of the text form is the oracle
// (it is swept against exact arithmetic in tests/conversion).
#include "records/read_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/sweep.h"
#include "conversion/decimal_to_binary.h"

namespace qmr::test {
namespace {

constexpr RoundingMode kAllModes[] = {RoundingMode::NearestEven, RoundingMode::TowardZero, RoundingMode::Up,
                                      RoundingMode::Down, RoundingMode::NearestAway};
constexpr RealKind kAllKinds[] = {RealKind::Binary32, RealKind::Binary64, RealKind::Binary128};

std::string Digits(std::mt19937_64& random, std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + random() % 10));
  return digits;
}

// Mostly short runs, now and then up to 45 digits: past 19 and 38, where
// the gathering changes words and gives way to the text.
std::size_t RunLength(std::mt19937_64& random) {
  return random() % 3 == 0 ? random() % 46 : random() % 20;
}

TEST(ReadRealField, GivesTheConversionOfItsDigitsAndExponent) {
  std::mt19937_64 random(0x4EA1'F1E1D);
  for (std::uint64_t i = 0; i < SweepCount(100'000); ++i) {
    const bool negative = random() % 2 == 0;
    std::string integer = std::string(random() % 4 == 0 ? random() % 4 : 0, '0') + Digits(random, RunLength(random));
    const bool point = random() % 4 != 0;
    std::string fraction = point ? std::string(random() % 4 == 0 ? random() % 4 : 0, '0') +
                                       Digits(random, RunLength(random))
                                 : "";
    if (integer.empty() && fraction.empty()) integer = "0";
    NumericInputModes modes;
    modes.decimal = random() % 4 == 0 ? DecimalMode::Comma : DecimalMode::Point;
    modes.scaleFactor = static_cast<std::int32_t>(random() % 3 == 0 ? random() % 11 : 0) - 5;
    modes.rounding = kAllModes[random() % std::size(kAllModes)];
    const RealKind kind = kAllKinds[random() % std::size(kAllKinds)];
    const auto fractionDigits = static_cast<std::int32_t>(random() % 20);

    std::string field = std::string(random() % 3, ' ') + (negative ? "-" : (random() % 3 == 0 ? "+" : ""));
    field += integer;
    if (point) field += (modes.decimal == DecimalMode::Comma ? "," : ".") + fraction;
    std::int64_t written = 0;
    const bool hasExponent = random() % 2 == 0;
    if (hasExponent) {
      written = static_cast<std::int64_t>(random() % (random() % 6 == 0 ? 10'000 : 60)) -
                (random() % 2 == 0 ? 0 : (random() % 6 == 0 ? 10'000 : 60));
      static const char* const kLetters[] = {"E", "e", "D", "d", "Q", "q", ""};
      const std::string letter = kLetters[random() % std::size(kLetters)];
      field += letter;
      if (written < 0) field += "-";
      else if (letter.empty() || random() % 2 == 0) field += "+";
      field += std::to_string(written < 0 ? -written : written);
    }
    field += std::string(random() % 3, ' ');

    const std::string digits = integer + fraction;
    std::int64_t exponent = written - (point ? static_cast<std::int64_t>(fraction.size()) : fractionDigits);
    if (!hasExponent) exponent -= modes.scaleFactor;
    const RealValue expected = DecimalToBinary(DecimalNumber{negative, digits, exponent}, kind, modes.rounding);

    RealValue value;
    ASSERT_EQ(ReadRealField(field, fractionDigits, modes, kind, &value), FieldProblem::None) << "\"" << field << "\"";
    ASSERT_EQ(value.kind, kind);
    ASSERT_EQ(ToBits(value.bits), ToBits(expected.bits))
        << "\"" << field << "\" d " << fractionDigits << " k " << modes.scaleFactor << " mode "
        << static_cast<int>(modes.rounding) << " kind " << static_cast<int>(kind);
  }
}

// What is not a real number stays so on every reading.
TEST(ReadRealField, RefusesWhatIsNoNumber) {
  const char* const kFields[] = {"1.2.3",   "--1",  "1E",   "1E+",  "E5",     ".",       "+",   "1x",
                                 "12345678901234567890123456789012345678901234x", "1.5E5.", "1,5", "0x10",
                                 "1.E-", "+.E1"};
  for (const char* field : kFields) {
    RealValue value;
    EXPECT_EQ(ReadRealField(field, 0, NumericInputModes{}, RealKind::Binary64, &value), FieldProblem::NotReal)
        << "\"" << field << "\"";
  }
}

}  // namespace
}  // namespace qmr::test
