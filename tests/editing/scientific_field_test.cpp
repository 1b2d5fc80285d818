// The one-pass ES field against the general editor: wherever it answers, the
// same bytes and status, and EditReal gives the general editor's field for
// every request, answered in one pass or not.
#include "editing/scientific_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
  char fast[96];
  char general[96];
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = (i & 4) != 0 ? RealKind::Binary32 : RealKind::Binary64;
    const RealValue value = RandomValue(kind, rng, i);
    EditRequest request;
    request.d = static_cast<std::int16_t>(rng() % 20);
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
    ASSERT_EQ(Field(fast, 96), Field(general, 96))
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
      ASSERT_EQ(Field(fast, 96), Field(general, 96));
    } else {
      ASSERT_EQ(Field(fast, 96), std::string(96, '#')) << "a declined request wrote to the field";
    }
  }
  // The one pass takes the bulk of them: it is the path being checked.
  EXPECT_GT(static_cast<double>(direct) / static_cast<double>(count), 0.4);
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
  EditRequest eighteen = es;
  eighteen.w = 40;
  eighteen.d = 18;
  EditRequest narrow = es;
  narrow.w = 10;
  const Case cases[] = {
      {"zero", RealValue::FromDouble(0.0), es},
      {"negative zero", RealValue::FromDouble(-0.0), es},
      {"infinity", RealValue::FromDouble(1.0 / 0.0), es},
      {"binary128", RealValue::FromBinary128(MakeBinary128(0x3FFF000000000000, 0)), es},
      {"exponent digits given", RealValue::FromDouble(1.5), withDigits},
      {"exponent width stated", RealValue::FromDouble(1.5), wideExponent},
      {"more than 18 digits", RealValue::FromDouble(1.5), eighteen},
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
