// The rounding rule every kind's results share, for the kinds and the
// direction the binary128 operations never use: binary32 and binary64
// results, ties away from zero, and the 64-bit significand form.
#include "numeric/binary_round_pack.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qmr {
namespace {

constexpr Binary128Rounding kAll[] = {Binary128Rounding::NearestEven, Binary128Rounding::Down,
                                      Binary128Rounding::Up, Binary128Rounding::TowardZero,
                                      Binary128Rounding::NearestAway};
constexpr RealFormat k32 = FormatOf(RealKind::Binary32);
constexpr RealFormat k64 = FormatOf(RealKind::Binary64);
constexpr uint128 kOne = 1;

// Expected encodings in the order of kAll.
struct Case {
  const char* label;
  RealKind kind;
  bool negative;
  std::int32_t exponent;
  uint128 significand;
  bool sticky;
  uint128 expected[5];
};

TEST(RoundPackBinary, EachDirectionOnTiesAndNearTies) {
  const Case cases[] = {
      {"binary64 1 + 2^-53, a tie", RealKind::Binary64, false, -54, (kOne << 54) + 2, false,
       {0x3FF0000000000000, 0x3FF0000000000000, 0x3FF0000000000001, 0x3FF0000000000000, 0x3FF0000000000001}},
      {"binary64 -(1 + 2^-53), a tie", RealKind::Binary64, true, -54, (kOne << 54) + 2, false,
       {0xBFF0000000000000, 0xBFF0000000000001, 0xBFF0000000000000, 0xBFF0000000000000, 0xBFF0000000000001}},
      {"binary64 just above the tie", RealKind::Binary64, false, -54, (kOne << 54) + 2, true,
       {0x3FF0000000000001, 0x3FF0000000000000, 0x3FF0000000000001, 0x3FF0000000000000, 0x3FF0000000000001}},
      {"binary32 tie with an odd last bit", RealKind::Binary32, false, -24, (kOne << 24) + 3, false,
       {0x3F800002, 0x3F800001, 0x3F800002, 0x3F800001, 0x3F800002}},
      {"binary32 half the smallest subnormal", RealKind::Binary32, false, -150, 1, false, {0, 0, 1, 0, 1}},
      {"binary64 just below the largest finite value's halfway point", RealKind::Binary64, false, 1023 - 53,
       (kOne << 54) - 2, true,
       {0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF}},
      {"binary64 the largest finite value's halfway point", RealKind::Binary64, false, 1023 - 53,
       (kOne << 54) - 1, false,
       {0x7FF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000}},
  };
  for (const Case& c : cases) {
    for (std::size_t m = 0; m < std::size(kAll); ++m) {
      const PackedBinary r = RoundPackBinary(FormatOf(c.kind), c.negative, c.exponent, c.significand, c.sticky, kAll[m]);
      EXPECT_EQ(static_cast<std::uint64_t>(r.bits), static_cast<std::uint64_t>(c.expected[m]))
          << c.label << ", direction " << m;
    }
  }
}

TEST(RoundPackBinary, ReportsWhatHappened) {
  const PackedBinary exact = RoundPackBinary(k64, false, 0, 3, false, Binary128Rounding::NearestAway);
  EXPECT_FALSE(exact.inexact || exact.underflow || exact.overflow);
  const PackedBinary tiny = RoundPackBinary(k64, false, -1080, 3, false, Binary128Rounding::NearestAway);
  EXPECT_TRUE(tiny.inexact && tiny.underflow && !tiny.overflow);
  const PackedBinary huge = RoundPackBinary(k32, true, 200, 1, false, Binary128Rounding::NearestAway);
  EXPECT_TRUE(huge.inexact && huge.overflow);
  EXPECT_EQ(static_cast<std::uint64_t>(huge.bits), 0xFF800000u);
}

// The 64-bit significand form is the same rule: it must agree with the
// 128-bit form everywhere, the shifts by 64 and more included.
template <RealFormat format>
void CompareWidths(std::uint64_t seed) {
  std::uint64_t state = seed;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state ^ (state >> 29);
  };
  for (int i = 0; i < 200'000; ++i) {
    const int length = 1 + static_cast<int>(next() % 64);
    std::uint64_t significand = next() >> (64 - length);
    const bool sticky = (next() & 1) != 0 && significand >= (std::uint64_t{1} << (format.fractionBits + 1));
    if (significand == 0) significand = 1;
    const auto exponent =
        static_cast<std::int32_t>(static_cast<std::int64_t>(next() % (2 * format.exponentBias + 300)) -
                                  format.exponentBias - format.fractionBits - 150);
    const bool negative = (next() & 1) != 0;
    for (const Binary128Rounding mode : kAll) {
      const PackedBinary narrow = RoundPackBinary<format, std::uint64_t>(negative, exponent, significand, sticky, mode);
      const PackedBinary wide = RoundPackBinary<format>(negative, exponent, significand, sticky, mode);
      ASSERT_EQ(static_cast<std::uint64_t>(narrow.bits), static_cast<std::uint64_t>(wide.bits))
          << significand << " x 2^" << exponent << (sticky ? " and a bit" : "");
      ASSERT_EQ(narrow.inexact, wide.inexact);
      ASSERT_EQ(narrow.underflow, wide.underflow);
      ASSERT_EQ(narrow.overflow, wide.overflow);
    }
  }
}

TEST(RoundPackBinary, SixtyFourBitSignificandsAgreeWithWideOnes) {
  CompareWidths<k32>(32);
  CompareWidths<k64>(64);
}

// The sticky form takes its own way in NearestEven within the normal range
// and must give what the general rule gives there and at every edge of it:
// exponents are drawn to cross the smallest normal and the largest finite
// value, significands to carry into a new leading bit.
template <RealFormat format>
void CompareStickyForm(std::uint64_t seed) {
  std::uint64_t state = seed;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state ^ (state >> 29);
  };
  const std::int32_t minNormal = 1 - format.exponentBias;
  const std::int32_t maxFinite = format.exponentBias;
  for (int i = 0; i < 200'000; ++i) {
    const int length = format.fractionBits + 3 + static_cast<int>(next() % (62 - format.fractionBits));
    std::uint64_t significand = next() >> (64 - length) | std::uint64_t{1} << (length - 1);
    // All ones: the carry runs into a new leading bit (and, at the top,
    // into infinity). Ones below the kept bits: the rounding bit is set.
    const std::uint64_t shape = next() % 4;
    if (shape == 0) significand = ~std::uint64_t{0} >> (64 - length);
    if (shape == 1) significand |= (std::uint64_t{1} << (length - format.fractionBits - 1)) - 1;
    const std::int32_t edge = (next() & 1) != 0 ? minNormal : maxFinite;
    const std::int32_t leading = (next() % 8 == 0)
                                     ? minNormal + static_cast<std::int32_t>(next() % (maxFinite - minNormal + 1))
                                     : edge + static_cast<std::int32_t>(next() % 7) - 3;
    const std::int32_t exponent = leading - (length - 1);
    const bool negative = (next() & 1) != 0;
    for (const Binary128Rounding mode : kAll) {
      const PackedBinary lean = RoundPackBinarySticky<format>(negative, exponent, significand, mode);
      const PackedBinary general = RoundPackBinary<format, std::uint64_t>(negative, exponent, significand, true, mode);
      ASSERT_EQ(static_cast<std::uint64_t>(lean.bits), static_cast<std::uint64_t>(general.bits))
          << significand << " x 2^" << exponent << " and a bit, mode " << static_cast<int>(mode);
      ASSERT_EQ(lean.inexact, general.inexact);
      ASSERT_EQ(lean.underflow, general.underflow);
      ASSERT_EQ(lean.overflow, general.overflow);
    }
  }
}

TEST(RoundPackBinary, StickyFormAgreesWithTheGeneralRule) {
  CompareStickyForm<k32>(320);
  CompareStickyForm<k64>(640);
}

}  // namespace
}  // namespace qmr
