// The one-pass F field against the general editor: wherever it answers, the
// same bytes, and EditReal gives the general editor's field and status for
// every request, answered in one pass or not. A second opinion comes from
// glibc's printf ("%#*.*f"), which rounds in the current rounding mode,
// wherever its layout is the editor's.
#include "editing/fixed_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/sweep.h"
#include "digits/short_decimal_values.h"
#include "editing/edit_context.h"
#include "editing/edit_real.h"

namespace qmr {
namespace {

constexpr RoundingMode kModeOfSelector[] = {RoundingMode::NearestEven, RoundingMode::TowardZero,
                                            RoundingMode::Down,        RoundingMode::Down,
                                            RoundingMode::Up,          RoundingMode::Up,
                                            RoundingMode::NearestAway, RoundingMode::NearestAway};

RealValue FromDouble(RealKind kind, double x) {
  return kind == RealKind::Binary32 ? RealValue::FromFloat(static_cast<float>(x)) : RealValue::FromDouble(x);
}

double ToDouble(const RealValue& v) {
  if (v.kind == RealKind::Binary32) {
    float f;
    const auto bits = static_cast<std::uint32_t>(v.bits.lo);
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  double x;
  std::memcpy(&x, &v.bits.lo, sizeof x);
  return x;
}

// Values for a field with d digits after the point.
RealValue RandomValue(RealKind kind, int d, std::mt19937_64& rng, std::uint64_t i) {
  const double sign = (rng() & 1) != 0 ? -1.0 : 1.0;
  switch (i % 6) {
    case 0: {  // any bit pattern: the whole exponent range, subnormals, zeros, NaN and infinities
      const std::uint64_t bits = rng();
      return kind == RealKind::Binary32 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                        : RealValue::FromBits64(bits);
    }
    case 1: {  // from well below the last place to beyond 10^18 units of it
      const double decades = -static_cast<double>(d) - 3.0 + std::ldexp(static_cast<double>(rng() >> 11), -53) * 25.0;
      return FromDouble(kind, sign * std::pow(10.0, decades));
    }
    case 2: return test::RandomTieAtPlace(kind, d, rng);
    case 3: return test::RandomShortDecimal(kind, rng).value;
    case 4: return FromDouble(kind, sign * 0.0);
    default:  // a table's values
      return FromDouble(kind, sign * (1.0 + std::ldexp(static_cast<double>(rng() >> 11), -53) * 99998.0));
  }
}

std::string Field(const char* out, std::size_t n) { return std::string(out, n); }

TEST(FixedField, SameBytesAsTheGeneralEditor) {
  std::mt19937_64 rng(0xF10E3);
  const std::uint64_t count = test::SweepCount(1000000);
  std::uint64_t direct = 0;
  char fast[96];
  char general[96];
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = (i & 8) != 0 ? RealKind::Binary32 : RealKind::Binary64;
    const std::uint64_t pick = rng();
    EditRequest request;
    // Now and then a d past the one pass's, which it must leave alone.
    request.d = static_cast<std::int16_t>((pick & 0x3F) == 0 ? 18 + rng() % 4 : rng() % 18);
    const RealValue value = RandomValue(kind, request.d, rng, i);
    // Mostly the widths around the field's length, from too narrow for the
    // point and the fraction to a few blanks to spare, and now and then a wide one.
    request.w = static_cast<std::int32_t>(rng() % (request.d + 14)) + ((pick & 0x1F00) == 0 ? 60 : 1);
    request.flags = FixedForm;
    if ((pick >> 13 & 1) != 0) request.flags |= PlusSign;
    if ((pick >> 14 & 3) == 0) request.flags |= WidthFromContent;
    if ((pick >> 16 & 7) != 0) request.flags |= RoundingValid | ((pick >> 19 & 7) << RoundingSelectorShift);
    if ((pick >> 22 & 3) == 0) request.options |= DecimalComma;
    if ((pick >> 24 & 3) == 0) request.options |= NegativeZeroSign;
    switch (pick >> 26 & 15) {
      case 0: request.k = static_cast<std::int8_t>(static_cast<int>(rng() % 7) - 3); break;
      case 1: request.gWidth = static_cast<std::int32_t>(1 + rng() % 6); break;
      case 2: request.gWidth = request.w; break;  // as a format's F asks
      case 3: request.flags |= LetterD | ExponentDigitsGiven, request.e = 3; break;
      case 4: request.flags |= ZeroAsFixed; break;  // a bit the one pass does not know
      case 5: request.options |= FixedRangeG; break;
      default: break;
    }
    std::fill(std::begin(fast), std::end(fast), '#');
    std::fill(std::begin(general), std::end(general), '#');
    const EditStatus viaEditReal = EditReal(value, request, fast);
    const EditStatus viaShapes = edit::EditRealThroughShapes(value, request, general);
    ASSERT_EQ(Field(fast, 96), Field(general, 96))
        << "bits 0x" << std::hex << value.bits.lo << std::dec << " w " << request.w << " d " << request.d
        << " k " << int{request.k} << " gWidth " << request.gWidth << " flags 0x" << std::hex << request.flags
        << " options " << request.options;
    ASSERT_EQ(viaEditReal, viaShapes);

    const bool valid = (request.flags & RoundingValid) != 0;
    const RoundingMode mode = valid ? kModeOfSelector[pick >> 19 & 7] : RoundingMode::NearestEven;
    std::fill(std::begin(fast), std::end(fast), '#');
    if (edit::FixedDirectTakes(value, request) && edit::EditFixedDirect(value, request, mode, fast)) {
      ++direct;
      ASSERT_EQ(Field(fast, 96), Field(general, 96));
      ASSERT_EQ(viaShapes, EditStatus::EditDone);
    } else {
      ASSERT_EQ(Field(fast, 96), std::string(96, '#')) << "a declined request wrote to the field";
    }
  }
  // The one pass takes a good share of them, asterisks and odd flags aside:
  // it is the path being checked.
  EXPECT_GT(static_cast<double>(direct) / static_cast<double>(count), 0.3);
}

// glibc's printf rounds "%f" in the current rounding mode; NearestAway has
// no such mode. Its layout is the editor's where the text fits the width
// (the editor drops the "0" before the point only when it does not), with
// "#" for the point of d = 0 and NegativeZeroSign for "-0.000".
TEST(FixedField, AgreesWithPrintfInEachRoundingMode) {
  struct Mode {
    int fenv;
    std::uint32_t selector;
  };
  const Mode modes[] = {{FE_TONEAREST, 0}, {FE_TOWARDZERO, 1}, {FE_DOWNWARD, 2}, {FE_UPWARD, 4}};
  std::mt19937_64 rng(0x9F1E7F);
  const std::uint64_t count = test::SweepCount(400000);
  std::uint64_t compared = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = (i & 8) != 0 ? RealKind::Binary32 : RealKind::Binary64;
    const int d = static_cast<int>(rng() % 18);
    const RealValue value = RandomValue(kind, d, rng, i);
    if (!std::isfinite(ToDouble(value))) continue;
    const Mode& mode = modes[rng() % 4];
    const EditRequest request{.w = d + 2 + static_cast<std::int32_t>(rng() % 12),
                              .d = static_cast<std::int16_t>(d),
                              .flags = FixedForm | RoundingValid | (mode.selector << RoundingSelectorShift),
                              .options = NegativeZeroSign};
    char expected[512];
    const int saved = std::fegetround();
    ASSERT_EQ(std::fesetround(mode.fenv), 0);
    const int length = std::snprintf(expected, sizeof expected, "%#*.*f", request.w, d, ToDouble(value));
    std::fesetround(saved);
    if (length != request.w) continue;  // longer than the field
    char out[64];
    ASSERT_EQ(EditReal(value, request, out), EditStatus::EditDone);
    ASSERT_EQ(Field(out, static_cast<std::size_t>(request.w)), std::string(expected))
        << "bits 0x" << std::hex << value.bits.lo << std::dec << " d " << d << " mode " << mode.selector;
    ++compared;
  }
  EXPECT_GT(compared, count / 3);
}

TEST(FixedField, Fields) {
  constexpr EditFlags kAway = RoundingValid | (6u << RoundingSelectorShift);
  constexpr EditFlags kUp = RoundingValid | (4u << RoundingSelectorShift);
  struct Row {
    double value;
    EditRequest request;
    const char* field;
  };
  const Row rows[] = {
      {12345.6785, {.w = 10, .d = 3, .flags = FixedForm}, " 12345.678"},
      {-99999.9996, {.w = 11, .d = 3, .flags = FixedForm}, "-100000.000"},
      // A tie at the third place, exact in binary.
      {2.0625, {.w = 6, .d = 3, .flags = FixedForm}, " 2.062"},
      {2.0625, {.w = 6, .d = 3, .flags = FixedForm | kAway}, " 2.063"},
      {-0.0004, {.w = 6, .d = 3, .flags = FixedForm}, " 0.000"},
      {-0.0004, {.w = 6, .d = 3, .flags = FixedForm, .options = NegativeZeroSign}, "-0.000"},
      {1e-300, {.w = 6, .d = 3, .flags = FixedForm | kUp}, " 0.001"},
      // The "0" goes first when the field is tight, and under WidthFromContent
      // it stays only for a zero and a rounded magnitude in [0.1, 1).
      {-0.25, {.w = 4, .d = 2, .flags = FixedForm}, "-.25"},
      {0.25, {.w = 6, .d = 2, .flags = FixedForm | WidthFromContent}, "0.25  "},
      {0.025, {.w = 6, .d = 2, .flags = FixedForm | WidthFromContent}, ".03   "},
      {0.0, {.w = 6, .d = 2, .flags = FixedForm | WidthFromContent}, "0.00  "},
      {2.5, {.w = 4, .d = 0, .flags = FixedForm | PlusSign}, " +2."},
      {0.4, {.w = 3, .d = 0, .flags = FixedForm}, " 0."},
      {1.5, {.w = 8, .d = 3, .flags = FixedForm, .options = DecimalComma}, "   1,500"},
      // The scale factor multiplies in binary first.
      {0.922325, {.w = 10, .k = 2, .d = 3, .flags = FixedForm}, "    92.233"},
  };
  for (const Row& r : rows) {
    char out[32];
    const RealValue value = RealValue::FromDouble(r.value);
    ASSERT_TRUE(edit::FixedDirectTakes(value, r.request)) << r.field;
    const RoundingMode mode = (r.request.flags & RoundingValid) == 0 ? RoundingMode::NearestEven
                                                                     : kModeOfSelector[r.request.flags >> 22 & 7];
    ASSERT_TRUE(edit::EditFixedDirect(value, r.request, mode, out)) << r.field;
    EXPECT_EQ(Field(out, static_cast<std::size_t>(r.request.w)), r.field);
  }
}

TEST(FixedField, LeavesTheRestToTheGeneralEditor) {
  struct Case {
    const char* label;
    RealValue value;
    EditRequest request;
  };
  const EditRequest f{.w = 10, .d = 3, .flags = FixedForm};
  EditRequest narrow = f;
  narrow.w = 5;
  EditRequest limited = f;
  limited.gWidth = 2;
  EditRequest scaled = f;
  scaled.k = 100;
  EditRequest eighteen = f;
  eighteen.w = 40;
  eighteen.d = 18;
  EditRequest wide = f;
  wide.w = 40;
  const Case cases[] = {
      {"NaN", RealValue::FromBits64(0x7FF8000000000000), f},
      {"infinity", RealValue::FromDouble(-1.0 / 0.0), f},
      {"binary128", RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 0)), f},
      {"too narrow: asterisks", RealValue::FromDouble(123.5), narrow},
      {"more digits before the point than gWidth", RealValue::FromDouble(123.5), limited},
      {"scaled past the largest value", RealValue::FromDouble(1e300), scaled},
      {"more than 17 digits after the point", RealValue::FromDouble(0.5), eighteen},
      {"10^18 units or more", RealValue::FromDouble(1e15), wide},
  };
  for (const Case& c : cases) {
    char out[64];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_FALSE(edit::FixedDirectTakes(c.value, c.request) &&
                 edit::EditFixedDirect(c.value, c.request, RoundingMode::NearestEven, out))
        << c.label;
    EXPECT_EQ(Field(out, sizeof out), std::string(sizeof out, '#')) << c.label;
  }
}

}  // namespace
}  // namespace qmr
