// The one-pass ES field against the general editor: wherever it answers, the
// same bytes and status, and EditReal gives the general editor's field for
// every request, answered in one pass or not. Its long fields (19 to 37
// digits) also against the plain decimal oracle in every rounding mode.
#include "editing/scientific_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "common/sweep.h"
#include "digits/decimal_oracle.h"
#include "digits/rough_power_of_ten.h"
#include "digits/short_decimal_values.h"
#include "editing/edit_context.h"
#include "editing/edit_real.h"

namespace qmr {
namespace {

constexpr RoundingMode kModeOfSelector[] = {RoundingMode::NearestEven, RoundingMode::TowardZero,
                                            RoundingMode::Down,        RoundingMode::Down,
                                            RoundingMode::Up,          RoundingMode::Up,
                                            RoundingMode::NearestAway, RoundingMode::NearestAway};

RealValue RandomValue(RealKind kind, std::mt19937_64& rng, std::uint64_t i) {
  switch (i % 4) {
    case 0:  // any bit pattern: subnormals, zeros, NaN and infinities among them
      return kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(rng()))
                                        : RealValue::FromBits64(rng());
    case 1: {  // about 1e-30 .. 1e30
      const int fractionBits = kind == RealKind::Binary32 ? 23 : 52;
      const std::uint64_t bias = kind == RealKind::Binary32 ? 127 : 1023;
      const std::uint64_t bits = ((rng() & 1) << (fractionBits + (kind == RealKind::Binary32 ? 8 : 11))) |
                                 ((bias - 99 + rng() % 199) << fractionBits) |
                                 (rng() & ((std::uint64_t{1} << fractionBits) - 1));
      return kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                        : RealValue::FromBits64(bits);
    }
    case 2: {  // whole numbers from 2^(p-1) to 2^(p+22): cuts on zeros and halves
      const int fractionBits = kind == RealKind::Binary32 ? 23 : 52;
      const std::uint64_t bias = kind == RealKind::Binary32 ? 127 : 1023;
      const std::uint64_t bits =
          ((bias + static_cast<std::uint64_t>(fractionBits) + rng() % 23) << fractionBits) |
          (rng() & ((std::uint64_t{1} << fractionBits) - 1) & ~std::uint64_t{0xFF});
      return kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                        : RealValue::FromBits64(bits);
    }
    default: return test::RandomShortDecimal(kind, rng).value;  // ties and cuts
  }
}

std::string Field(const char* out, std::int32_t w) { return std::string(out, static_cast<std::size_t>(w)); }

TEST(ScientificField, SameBytesAsTheGeneralEditor) {
  std::mt19937_64 rng(0x5C1E);
  const std::uint64_t count = test::SweepCount(1000000);
  std::uint64_t direct = 0;
  char fast[128];
  char general[128];
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = (i & 4) != 0 ? RealKind::Binary32 : RealKind::Binary64;
    const RealValue value = RandomValue(kind, rng, i);
    EditRequest request;
    // Past 36 fraction digits the one pass declines.
    request.d = static_cast<std::int16_t>(rng() % 40);
    // Mostly the widths around the field's length (sign + d + 2 + 4),
    // asterisks included, and now and then a wide one.
    request.w = request.d + 5 + static_cast<std::int32_t>(rng() % 6) + ((rng() & 15) == 0 ? 60 : 0);
    request.flags = Scientific;
    const std::uint64_t pick = rng();
    if ((pick & 1) != 0) request.flags |= PlusSign;
    if ((pick & 2) != 0) request.flags |= LetterD;
    if ((pick & 4) != 0) request.flags |= WidthFromContent;
    if ((pick & 8) != 0) request.flags |= RoundingValid | (((pick >> 8) & 7) << RoundingSelectorShift);
    if ((pick & 0x30) == 0) request.options |= DecimalComma;
    if ((pick & 0xC0) == 0) request.options |= NegativeZeroSign;
    // Requests the one pass leaves to the general editor.
    if ((pick >> 12) % 16 == 0) request.e = static_cast<std::int16_t>(1 + (pick >> 16) % 4);
    if ((pick >> 12) % 16 == 1) request.flags |= ExponentDigitsGiven;
    if ((pick >> 12) % 16 == 2) request.k = 2;  // ES ignores the scale factor
    std::fill(std::begin(fast), std::end(fast), '#');
    std::fill(std::begin(general), std::end(general), '#');
    const EditStatus viaEditReal = EditReal(value, request, fast);
    const EditStatus viaShapes = edit::EditRealThroughShapes(value, request, general);
    ASSERT_EQ(Field(fast, 128), Field(general, 128))
        << "bits 0x" << std::hex << value.bits.lo << std::dec << " w " << request.w << " d " << request.d
        << " flags 0x" << std::hex << request.flags << " options " << request.options << std::dec << " e "
        << request.e;
    ASSERT_EQ(viaEditReal, viaShapes);

    const bool valid = (request.flags & RoundingValid) != 0;
    const RoundingMode mode = valid ? kModeOfSelector[(pick >> 8) & 7] : RoundingMode::NearestEven;
    std::fill(std::begin(fast), std::end(fast), '#');
    if (request.w > 0 && edit::ScientificDirectTakes(value, request) &&
        edit::EditScientificDirect(value, request, mode, fast)) {
      ++direct;
      ASSERT_EQ(Field(fast, 128), Field(general, 128));
    } else {
      ASSERT_EQ(Field(fast, 128), std::string(128, '#')) << "a declined request wrote to the field";
    }
  }
  // The one pass takes the bulk of them: it is the path being checked.
  EXPECT_GT(static_cast<double>(direct) / static_cast<double>(count), 0.4);
}

// The ESw.(g-1) field of the oracle's g digits, laid out plainly: sign,
// first digit, point, the rest, the usual exponent field; asterisks when
// the text does not fit.
std::string PlainLongField(const test::OracleAnswer& a, const EditRequest& r) {
  std::string text = a.negative ? "-" : (r.flags & PlusSign) != 0 ? "+" : "";
  text += a.digits.substr(0, 1) + ((r.options & DecimalComma) != 0 ? "," : ".") + a.digits.substr(1);
  const std::int32_t y = a.exponent - 1;
  const std::string magnitude = std::to_string(y < 0 ? -y : y);
  if (magnitude.size() < 3) text += (r.flags & LetterD) != 0 ? "D" : "E";
  text += (y < 0 ? "-" : "+") + std::string(magnitude.size() < 2 ? 1 : 0, '0') + magnitude;
  const auto w = static_cast<std::size_t>(r.w);
  if (text.size() > w) return std::string(w, '*');
  const std::string blanks(w - text.size(), ' ');
  return (r.flags & WidthFromContent) != 0 ? text + blanks : blanks + text;
}

// A value for a long field and its digit count: a tie or an exact cut at
// that count for the short decimals, any count from 19 to 37 otherwise.
std::pair<RealValue, std::int32_t> RandomLongCase(RealKind kind, std::mt19937_64& rng, std::uint64_t i) {
  const auto anyCount = [&rng] { return static_cast<std::int32_t>(19 + rng() % 19); };
  switch (i % 4) {
    case 0: {  // a few units around a power of ten: carries into the next decade
      const int range = kind == RealKind::Binary32 ? 37 : 307;
      const __float128 p = test::RoughPowerOfTen(-range + static_cast<int>(rng() % (2 * range + 1)));
      const std::uint64_t step = rng() % 7 - 3;
      const RealValue v = kind == RealKind::Binary32
                              ? RealValue::FromBits32(std::bit_cast<std::uint32_t>(static_cast<float>(p)) +
                                                      static_cast<std::uint32_t>(step))
                              : RealValue::FromBits64(std::bit_cast<std::uint64_t>(static_cast<double>(p)) + step);
      return {v, anyCount()};
    }
    case 1: {
      const test::ShortDecimal d = test::RandomShortDecimal(kind, rng);
      const std::int32_t g = d.digits - static_cast<std::int32_t>(rng() % 2);
      return {d.value, g >= 19 && g <= 37 ? g : anyCount()};
    }
    default: return {RandomValue(kind, rng, rng() % 3), anyCount()};  // any, typical, whole numbers
  }
}

TEST(ScientificField, LongFieldsAgreeWithThePlainOracleInEveryMode) {
  constexpr RoundingMode kModes[] = {RoundingMode::NearestEven, RoundingMode::TowardZero, RoundingMode::Down,
                                     RoundingMode::Up, RoundingMode::NearestAway};
  constexpr std::uint32_t kSelectors[] = {0, 1, 2, 4, 6};
  std::mt19937_64 rng(0x5C1E37);
  const std::uint64_t count = test::SweepCount(100000);
  std::uint64_t fitting = 0;
  std::uint64_t direct = 0;
  std::uint64_t ties = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = (i & 8) != 0 ? RealKind::Binary32 : RealKind::Binary64;
    const auto [value, g] = RandomLongCase(kind, rng, i);
    if (Decode(value).cls != RealClass::Finite) continue;
    const test::DecimalExpansion expansion = test::ExpandExactly(value);
    EditRequest request;
    request.d = static_cast<std::int16_t>(g - 1);
    const std::uint64_t pick = rng();
    request.flags = Scientific | RoundingValid;
    if ((pick & 1) != 0) request.flags |= PlusSign;
    if ((pick & 2) != 0) request.flags |= LetterD;
    if ((pick & 4) != 0) request.flags |= WidthFromContent;
    if ((pick & 8) != 0) request.options |= DecimalComma;
    // One too narrow, exactly wide enough, or a few blanks more.
    const std::int32_t length = (Decode(value).negative || (pick & 1) != 0 ? 1 : 0) + g + 1 + 4;
    request.w = length - 1 + static_cast<std::int32_t>((pick >> 4) % 5);
    std::string nearest[2];
    for (std::size_t m = 0; m < std::size(kModes); ++m) {
      const test::OracleAnswer a =
          test::RoundByHand(expansion, DigitRequest{value, false, g, 0, kModes[m]});
      ASSERT_EQ(a.digits.size(), static_cast<std::size_t>(g));
      if (kModes[m] == RoundingMode::NearestEven) nearest[0] = a.digits;
      if (kModes[m] == RoundingMode::NearestAway) nearest[1] = a.digits;
      const std::string want = PlainLongField(a, request);
      const std::string context = "bits 0x" + std::to_string(value.bits.lo) + " kind " +
                                  std::to_string(static_cast<int>(kind)) + " w " + std::to_string(request.w) +
                                  " d " + std::to_string(request.d) + " mode " + std::to_string(m);

      char out[64];
      std::fill(std::begin(out), std::end(out), '#');
      ASSERT_TRUE(edit::ScientificDirectTakes(value, request));
      if (edit::EditScientificDirect(value, request, kModes[m], out)) {
        ++direct;
        ASSERT_EQ(Field(out, request.w), want) << context;
        ASSERT_EQ(out[request.w], '#') << context;
      } else {
        ASSERT_EQ(Field(out, 64), std::string(64, '#')) << context << ": a declined request wrote to the field";
      }
      if (want[0] != '*') ++fitting;

      EditRequest selected = request;
      selected.flags |= kSelectors[m] << RoundingSelectorShift;
      std::fill(std::begin(out), std::end(out), '#');
      const EditStatus status = EditReal(value, selected, out);
      ASSERT_EQ(Field(out, request.w), want) << context << " through EditReal";
      ASSERT_EQ(status, want[0] == '*' ? EditStatus::EditOverflow : EditStatus::EditDone) << context;
    }
    if (nearest[0] != nearest[1]) ++ties;
  }
  // Nearly every field that fits is made in one pass, exact ties among them.
  EXPECT_GT(static_cast<double>(direct) / static_cast<double>(fitting), 0.97);
  EXPECT_GT(ties, count / 100) << "exact ties reached";
}

TEST(ScientificField, LeavesTheRestToTheGeneralEditor) {
  struct Case {
    const char* label;
    RealValue value;
    EditRequest request;
  };
  const EditRequest es{.w = 16, .d = 6, .flags = Scientific};
  EditRequest withDigits = es;
  withDigits.flags |= ExponentDigitsGiven;
  withDigits.e = 3;
  EditRequest wideExponent = es;
  wideExponent.e = 3;
  EditRequest past37 = es;
  past37.w = 60;
  past37.d = 37;
  // 5^22 * 2^110 = 10^22 * 2^88 ends in 22 zeros: 27 digits cut exactly
  // through 10^-22, held inexactly, and it is a whole number past 2^128.
  EditRequest twentySeven = es;
  twentySeven.w = 40;
  twentySeven.d = 26;
  EditRequest narrow = es;
  narrow.w = 10;
  const Case cases[] = {
      {"zero", RealValue::FromDouble(0.0), es},
      {"negative zero", RealValue::FromDouble(-0.0), es},
      {"infinity", RealValue::FromDouble(1.0 / 0.0), es},
      {"binary128", RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 0)), es},
      {"exponent digits given", RealValue::FromDouble(1.5), withDigits},
      {"exponent width stated", RealValue::FromDouble(1.5), wideExponent},
      {"more than 37 digits", RealValue::FromDouble(1.5), past37},
      {"exact cut past the long digits' bound", RealValue::FromDouble(std::ldexp(2384185791015625.0, 110)),
       twentySeven},
      {"too narrow: asterisks", RealValue::FromDouble(1.5), narrow},
  };
  for (const Case& c : cases) {
    char out[64];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_FALSE(edit::ScientificDirectTakes(c.value, c.request) &&
                 edit::EditScientificDirect(c.value, c.request, RoundingMode::NearestEven, out))
        << c.label;
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#')) << c.label;
  }
}

TEST(ScientificField, Fields) {
  struct Row {
    double value;
    EditRequest request;
    const char* field;
  };
  const Row rows[] = {
      {1.5, {.w = 12, .d = 4, .flags = Scientific}, "  1.5000E+00"},
      // An exact cut and exact ties through inexact powers of ten: the whole-number path.
      {1e22, {.w = 24, .d = 16, .flags = Scientific}, "  1.0000000000000000E+22"},
      {1.25e22, {.w = 8, .d = 1, .flags = Scientific}, " 1.2E+22"},
      {-1.25e22, {.w = 8, .d = 1, .flags = Scientific}, "-1.2E+22"},
      {-9.9996, {.w = 12, .d = 3, .flags = Scientific}, "  -1.000E+01"},
      {1e-300, {.w = 12, .d = 3, .flags = Scientific | LetterD}, "   1.000-300"},
      {2.5, {.w = 8, .d = 0, .flags = Scientific | PlusSign | WidthFromContent}, "+2.E+00 "},
      {0.15625, {.w = 12, .d = 3, .flags = Scientific | LetterD, .options = DecimalComma}, "   1,562D-01"},
      {0.15625,
       {.w = 12, .d = 3, .flags = Scientific | RoundingValid | (6u << RoundingSelectorShift)},
       "   1.563E-01"},
  };
  for (const Row& r : rows) {
    char out[32];
    ASSERT_TRUE(edit::ScientificDirectTakes(RealValue::FromDouble(r.value), r.request));
    ASSERT_TRUE(edit::EditScientificDirect(
        RealValue::FromDouble(r.value), r.request,
        (r.request.flags & RoundingValid) != 0 ? RoundingMode::NearestAway : RoundingMode::NearestEven, out))
        << r.field;
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(r.request.w)), r.field);
  }
}

}  // namespace
}  // namespace qmr
