// DecimalToBinary's cases by name: zeros and their signs, the results of
// overflow and underflow in each direction, exponents at the ends of their
// type, exact ties, and inputs longer than the digits that can matter.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "conversion/binary_oracle.h"
#include "conversion/decimal_to_binary.h"

namespace qmr {
namespace {

using test::kAllModes;

// Expected encodings in the order of kAllModes: NearestEven, TowardZero, Up,
// Down, NearestAway.
struct Case {
  const char* label;
  bool negative;
  const char* digits;
  std::int64_t exponent;
  RealKind kind;
  uint128 expected[5];
};

constexpr uint128 kInf64 = 0x7FF0000000000000;
constexpr uint128 kMax64 = 0x7FEFFFFFFFFFFFFF;
constexpr uint128 kNeg64 = 0x8000000000000000;
constexpr uint128 kInf32 = 0x7F800000;
constexpr uint128 kMax32 = 0x7F7FFFFF;
constexpr uint128 kNeg128 = static_cast<uint128>(1) << 127;
constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmall = std::numeric_limits<std::int64_t>::min();

const Case kCases[] = {
    {"0.1, below and above", false, "1", -1, RealKind::Binary64,
     {0x3FB999999999999A, 0x3FB9999999999999, 0x3FB999999999999A, 0x3FB9999999999999, 0x3FB999999999999A}},
    {"-0.1, directions mirrored", true, "1", -1, RealKind::Binary64,
     {0xBFB999999999999A, 0xBFB9999999999999, 0xBFB9999999999999, 0xBFB999999999999A, 0xBFB999999999999A}},
    {"empty digits: +0", false, "", 0, RealKind::Binary64, {0, 0, 0, 0, 0}},
    {"-0 keeps its sign", true, "000", 5, RealKind::Binary64, {kNeg64, kNeg64, kNeg64, kNeg64, kNeg64}},
    {"-0 in binary128", true, "0", 0, RealKind::Binary128, {kNeg128, kNeg128, kNeg128, kNeg128, kNeg128}},
    {"leading and trailing zeros", false, "000125000", -5, RealKind::Binary32,
     {0x3FA00000, 0x3FA00000, 0x3FA00000, 0x3FA00000, 0x3FA00000}},
    {"1e400 overflows", false, "1", 400, RealKind::Binary64, {kInf64, kMax64, kInf64, kMax64, kInf64}},
    {"-1e400 overflows", true, "1", 400, RealKind::Binary64,
     {kNeg64 | kInf64, kNeg64 | kMax64, kNeg64 | kMax64, kNeg64 | kInf64, kNeg64 | kInf64}},
    {"just above the largest binary32, below its halfway point", false, "34028235677973366", 22, RealKind::Binary32,
     {kMax32, kMax32, kInf32, kMax32, kMax32}},
    {"1e-400 underflows", false, "1", -400, RealKind::Binary64, {0, 0, 1, 0, 0}},
    {"-1e-400 underflows to -0", true, "1", -400, RealKind::Binary64,
     {kNeg64, kNeg64, kNeg64, kNeg64 | 1, kNeg64}},
    {"half the smallest binary32 subnormal, a tie", false,
     "700649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625", -150,
     RealKind::Binary32, {0, 0, 1, 0, 1}},
    {"the largest exponent", false, "1", kBig, RealKind::Binary64, {kInf64, kMax64, kInf64, kMax64, kInf64}},
    {"the smallest exponent", true, "1", kSmall, RealKind::Binary64, {kNeg64, kNeg64, kNeg64, kNeg64 | 1, kNeg64}},
    {"zero at the largest exponent", false, "0", kBig, RealKind::Binary64, {0, 0, 0, 0, 0}},
    {"leading zeros at the largest exponent", false, "0000000000000000000000000000001", kBig - 5,
     RealKind::Binary128,
     {static_cast<uint128>(0x7FFF) << 112, (static_cast<uint128>(0x7FFF) << 112) - 1,
      static_cast<uint128>(0x7FFF) << 112, (static_cast<uint128>(0x7FFF) << 112) - 1,
      static_cast<uint128>(0x7FFF) << 112}},
};

std::string Hex(uint128 bits) { return test::Hex(bits, RealKind::Binary128); }

TEST(DecimalToBinary, NamedCases) {
  for (const Case& c : kCases) {
    for (std::size_t m = 0; m < kAllModes.size(); ++m) {
      const RealValue v = DecimalToBinary({c.negative, c.digits, c.exponent}, c.kind, kAllModes[m]);
      EXPECT_EQ(Hex(ToBits(v.bits)), Hex(c.expected[m])) << c.label << ", mode " << m;
      EXPECT_EQ(v.kind, c.kind) << c.label;
    }
  }
}

// 5^n in decimal: 2^-n = 5^n x 10^-n, every digit of a halfway point.
std::string PowerOfFive(unsigned long n) {
  mpz_t v;
  mpz_init(v);
  mpz_ui_pow_ui(v, 5, n);
  std::string text(mpz_sizeinbase(v, 10) + 2, '\0');
  mpz_get_str(text.data(), 10, v);
  mpz_clear(v);
  text.resize(std::string(text.c_str()).size());
  return text;
}

// Digits far past those that can matter: a tie exactly, and the same tie
// with a last non-zero digit 12,000 places on, which the conversion keeps
// only as "something followed". Half binary128's smallest subnormal has
// 11,5xx significant digits, the most any rounding point has.
TEST(DecimalToBinary, LongInputsAroundTies) {
  struct Tie {
    RealKind kind;
    unsigned long power;  // the tie is 2^-power, half the smallest subnormal
  };
  for (const Tie tie : {Tie{RealKind::Binary32, 150}, Tie{RealKind::Binary64, 1075},
                        Tie{RealKind::Binary128, 16495}}) {
    const std::string exact = PowerOfFive(tie.power);
    const std::string above = exact + std::string(12'000, '0') + "1";
    const std::int64_t exponent = -static_cast<std::int64_t>(tie.power);
    const std::int64_t aboveExponent = exponent - 12'001;
    for (bool negative : {false, true}) {
      const auto atTie = test::OracleEncodings(negative, exact, exponent, tie.kind);
      const auto pastTie = test::OracleEncodings(negative, above, aboveExponent, tie.kind);
      for (std::size_t m = 0; m < kAllModes.size(); ++m) {
        EXPECT_EQ(Hex(ToBits(DecimalToBinary({negative, exact, exponent}, tie.kind, kAllModes[m]).bits)),
                  Hex(atTie[m]))
            << "2^-" << tie.power << " exactly, mode " << m;
        EXPECT_EQ(Hex(ToBits(DecimalToBinary({negative, above, aboveExponent}, tie.kind, kAllModes[m]).bits)),
                  Hex(pastTie[m]))
            << "just past 2^-" << tie.power << ", mode " << m;
      }
      // The tie goes to even (zero), the value past it up, whatever lies between.
      EXPECT_NE(atTie[0], pastTie[0]) << "2^-" << tie.power;
    }
  }
}

}  // namespace
}  // namespace qmr
