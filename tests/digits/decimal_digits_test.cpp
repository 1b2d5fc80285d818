// Labelled cases of decimal digit generation: every documented example and
// edge case, run through both the dispatcher and the exact path.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "numeric/real_value.h"
#include "digits/decimal_digits.h"
#include "digits/decimal_digits_exact.h"

namespace qmr {
namespace {

// The observable part of a DigitResult, copied into owned storage so that the results of two paths
// compare with ==. digits is empty for ZeroResult and holds the text for NaN and infinity.
struct Answer {
  DigitStatus status;
  bool negative;
  std::int32_t exponent;
  std::string digits;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// gtest prints a failing Answer through this function; status appears as its integer value.
std::ostream& operator<<(std::ostream& os, const Answer& a) {
  return os << "{status " << static_cast<int>(a.status) << ", negative " << a.negative << ", X " << a.exponent
            << ", \"" << a.digits << "\"}";
}

using Generator = DigitResult (*)(const DigitRequest&, std::span<char>);

Answer Generate(Generator gen, const DigitRequest& request) {
  // The buffer holds max(maxSignificant, 1) + 2 characters, all '#'. For example, maxSignificant
  // 50 gives 52. Any slot the generator should write but leaves untouched then shows as '#' and
  // fails the '0' checks below.
  std::vector<char> workspace(static_cast<std::size_t>(std::max(request.maxSignificant, 1)) + 2, '#');
  const DigitResult r = gen(request, workspace);
  std::string digits;
  // For NaNText and InfinityText, r.digits must point at count characters of that text.
  if (r.status != DigitStatus::ZeroResult) digits.assign(r.digits, static_cast<std::size_t>(r.count));
  if (r.status == DigitStatus::DigitsReady) {
    // The spare position before the digits and everything after them read as '0'.
    EXPECT_EQ(r.digits[-1], '0');
    for (const char* p = r.digits + r.count; p < workspace.data() + workspace.size(); ++p) {
      EXPECT_EQ(*p, '0');
    }
  }
  // count is not compared separately; it is implied by the length of the copied string.
  return {r.status, r.negative, r.exponent, digits};
}

// A request for a number of significant digits; fractionDigits is unused here and set to 0.
DigitRequest Significant(RealValue v, int digits, RoundingMode mode = RoundingMode::NearestEven) {
  return DigitRequest{v, false, digits, 0, mode};
}
DigitRequest Fixed(RealValue v, int maxSignificant, int fraction,
                   RoundingMode mode = RoundingMode::NearestEven) {
  return DigitRequest{v, true, maxSignificant, fraction, mode};
}

// hi and lo are the upper and lower 64 bits of the binary128 encoding.
RealValue B128(std::uint64_t hi, std::uint64_t lo) { return RealValue::FromBinary128(MakeBinary128(hi, lo)); }

constexpr auto kReady = DigitStatus::DigitsReady;
constexpr auto kZero = DigitStatus::ZeroResult;

struct Case {
  const char* label;
  DigitRequest request;
  Answer expected;
};

// Digits beyond the 37th are written as zeros, so the 50-digit request for binary64 1/3 expects
// these 37 digits followed by 13 zeros.
const std::string kThirdTo37 = "3333333333333333148296162562473909929";
// A binary128 value just below 10^-2068, whose first 37 digits are all nines
// and whose 38th is 8: the 37-digit cap rounds it up to a power of ten.
const RealValue kNinesBelowPowerOfTen = B128(0x25293101dbcaa9a3, 0x7b1d17def0ccc38e);

// Built once and kept in a function-local static. Expected answers read as 0.digits * 10^exponent:
// 1.25 gives "12" at exponent 1, 0.125 gives "12" at exponent 0, and 2^-52 (about 2.22e-16) gives
// exponent -15.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"eighth, 2 digits, tie to even down",
       Significant(RealValue::FromDouble(0.125), 2),
       {kReady, false, 0, "12"}},
      {"three eighths, 2 digits, tie to even up",
       Significant(RealValue::FromDouble(0.375), 2),
       {kReady, false, 0, "38"}},
      {"1.25, 2 digits", Significant(RealValue::FromDouble(1.25), 2), {kReady, false, 1, "12"}},
      {"binary64 third, 20 digits shows the stored value",
       Significant(RealValue::FromDouble(1.0 / 3.0), 20),
       {kReady, false, 0, "33333333333333331483"}},
      {"binary32 third, 9 digits",
       Significant(RealValue::FromFloat(1.0f / 3.0f), 9),
       {kReady, false, 0, "333333343"}},
      {"2^-52, 16 digits",
       Significant(RealValue::FromDouble(0x1p-52), 16),
       {kReady, false, -15, "2220446049250313"}},
      {"largest binary128, 34 digits",
       Significant(B128(0x7FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), 34),
       {kReady, false, 4933, "1189731495357231765085759326628007"}},
      {"binary64 third, 50 digits: 37 computed then zeros",
       Significant(RealValue::FromDouble(1.0 / 3.0), 50),
       {kReady, false, 0, kThirdTo37 + std::string(13, '0')}},
      {"smallest binary32 subnormal",
       Significant(RealValue::FromBits32(1), 8),
       {kReady, false, -44, "14012985"}},
      {"smallest binary128 subnormal",
       Significant(B128(0, 1), 34),
       {kReady, false, -4965, "6475175119438025110924438958227647"}},
      {"smallest binary64 subnormal, negative",
       Significant(RealValue::FromBits64(0x8000000000000001), 17),
       {kReady, true, -323, "49406564584124654"}},
      {"run of nines carries into a new leading digit",
       Significant(RealValue::FromDouble(9.9999), 3),
       {kReady, false, 2, "100"}},
      {"fixed: below half of the last place is zero, sign kept",
       Fixed(RealValue::FromDouble(-0.004), 10, 2),
       {kZero, true, 0, ""}},
      {"fixed: positive below half is zero",
       Fixed(RealValue::FromDouble(0.004), 10, 2),
       {kZero, false, 0, ""}},
      {"fixed: above half of the last place is one unit",
       Fixed(RealValue::FromDouble(0.006), 10, 2),
       {kReady, false, -1, "1"}},
      {"fixed: binary64 0.005 is slightly above half",
       Fixed(RealValue::FromDouble(0.005), 10, 2),
       {kReady, false, -1, "1"}},
      {"fixed: exact half of the last place rounds to even zero",
       Fixed(RealValue::FromDouble(0.5), 10, 0),
       {kZero, false, 0, ""}},
      {"fixed: exact half, ties away",
       Fixed(RealValue::FromDouble(-0.5), 10, 0, RoundingMode::NearestAway),
       {kReady, true, 1, "1"}},
      {"fixed: far below the last place, Up",
       Fixed(RealValue::FromDouble(1e-300), 10, 3, RoundingMode::Up),
       {kReady, false, -2, "1"}},
      {"fixed: far below the last place, Up on a negative value",
       Fixed(RealValue::FromDouble(-1e-300), 10, 3, RoundingMode::Up),
       {kZero, true, 0, ""}},
      {"fixed: far below the last place, Down on a negative value",
       Fixed(RealValue::FromDouble(-1e-300), 10, 3, RoundingMode::Down),
       {kReady, true, -2, "1"}},
      {"fixed: 1234.5 tie to even", Fixed(RealValue::FromDouble(1234.5), 10, 0), {kReady, false, 4, "1234"}},
      {"fixed: 1234.5 ties away",
       Fixed(RealValue::FromDouble(1234.5), 10, 0, RoundingMode::NearestAway),
       {kReady, false, 4, "1235"}},
      {"fixed: carry appends a digit to keep the last place",
       Fixed(RealValue::FromDouble(9.996), 10, 2),
       {kReady, false, 2, "1000"}},
      {"fixed: digits capped by maxSignificant",
       Fixed(RealValue::FromDouble(123456.75), 4, 2),
       {kReady, false, 6, "1235"}},
      {"fixed: carry past the 37-digit cap still appends its digit",
       Fixed(kNinesBelowPowerOfTen, 50, 2068 + 40),
       {kReady, false, -2067, "1" + std::string(40, '0')}},
      {"significant: carry past the 37-digit cap",
       Significant(kNinesBelowPowerOfTen, 40),
       {kReady, false, -2067, "1" + std::string(39, '0')}},
      {"significant: the cap cuts nines without a carry under TowardZero",
       Significant(kNinesBelowPowerOfTen, 38, RoundingMode::TowardZero),
       {kReady, false, -2068, std::string(37, '9') + "0"}},
      {"exact tie far down rounds to even",
       Fixed(RealValue::FromDouble(854487752.91780948638916015625), 40, 19),
       {kReady, false, 9, "8544877529178094863891601562"}},
      {"exact tie far down, ties away",
       Fixed(RealValue::FromDouble(854487752.91780948638916015625), 40, 19, RoundingMode::NearestAway),
       {kReady, false, 9, "8544877529178094863891601563"}},
      {"toward zero never lowers an exact value",
       Significant(RealValue::FromDouble(300.0), 10, RoundingMode::TowardZero),
       {kReady, false, 3, "3000000000"}},
      {"up never raises an exact value",
       Significant(RealValue::FromDouble(3.0), 10, RoundingMode::Up),
       {kReady, false, 1, "3000000000"}},
      {"up on a negative value truncates",
       Significant(RealValue::FromDouble(-2.0 / 3.0), 3, RoundingMode::Up),
       {kReady, true, 0, "666"}},
      {"down on a negative value moves away",
       Significant(RealValue::FromDouble(-2.0 / 3.0), 3, RoundingMode::Down),
       {kReady, true, 0, "667"}},
      {"down on a positive value truncates",
       Significant(RealValue::FromDouble(2.0 / 3.0), 3, RoundingMode::Down),
       {kReady, false, 0, "666"}},
      {"toward zero truncates nines",
       Significant(RealValue::FromDouble(9.9999), 3, RoundingMode::TowardZero),
       {kReady, false, 1, "999"}},
      {"exact power of ten: decimal exponent not overestimated",
       Significant(RealValue::FromDouble(1000.0), 1),
       {kReady, false, 4, "1"}},
      {"just below a power of ten",
       Significant(RealValue::FromDouble(0.09999999999999999), 17),
       {kReady, false, -1, "99999999999999992"}},
      {"NaN, sign bit set",
       Significant(RealValue::FromBits64(0xFFF8000000000000), 5),
       {DigitStatus::NaNText, false, 0, "NaN"}},
      {"signaling NaN binary32",
       Significant(RealValue::FromBits32(0x7F800001), 5),
       {DigitStatus::NaNText, false, 0, "NaN"}},
      {"binary128 NaN", Fixed(B128(0x7FFF800000000000, 0), 5, 2), {DigitStatus::NaNText, false, 0, "NaN"}},
      {"negative infinity",
       Significant(RealValue::FromDouble(-std::numeric_limits<double>::infinity()), 5),
       {DigitStatus::InfinityText, true, 0, "Infinity"}},
      {"negative zero", Significant(RealValue::FromDouble(-0.0), 5), {kZero, true, 0, ""}},
      {"positive zero, fixed", Fixed(RealValue::FromDouble(0.0), 5, 3), {kZero, false, 0, ""}},
  };
  return cases;
}

// EXPECT rather than ASSERT, so one mismatch does not hide the cases after it; the label tells
// which path failed.
TEST(DecimalDigits, DocumentedCasesThroughBothPaths) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Generate(&GenerateDigits, c.request), c.expected) << c.label;
    EXPECT_EQ(Generate(&GenerateDigitsExact, c.request), c.expected) << c.label << " (exact path)";
  }
}

// 0x000FFFFFFFFFFFFF is the largest binary64 subnormal, just below 2^-1022. It must print as
// 2.2250738585072009e-308, i.e. "22250738585072009" at exponent -307, rather than as zero.
TEST(DecimalDigits, SubnormalDigitsDoNotDependOnTheProcessorMode) {
  // Values are read from their bits, so a subnormal is never flushed.
  const Answer a = Generate(&GenerateDigits, Significant(RealValue::FromBits64(0x000FFFFFFFFFFFFF), 17));
  EXPECT_EQ(a, (Answer{kReady, false, -307, "22250738585072009"}));
}

}  // namespace
}  // namespace qmr
