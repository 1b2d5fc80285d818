/*
 * Drives RoundPackBinary128 directly with a sign, a binary exponent, a significand, a sticky bit
 * and a direction, and checks both the packed encoding and the host floating-point flags that one
 * call raises. It also checks how RoundingFromX87ControlWord maps control words to
 * Binary128Rounding values.
 */
#include "numeric/binary128_round_pack.h"

#include <gtest/gtest.h>

#include <cfenv>

#include "numeric/binary128_samples.h"

namespace qmr {
namespace {

using test::Hex;

// Only these flags are compared, so anything else raised, such as FE_DIVBYZERO, does not affect
// the checks.
constexpr int kFlags = FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
constexpr uint128 kOneBit = 1;

// The cases no binary128 subtraction, multiplication by ten or division by
// ten can reach, driven directly: tininess judged after rounding, the
// overflow value in each direction, and the rounding field mapping.
TEST(RoundPackBinary128, TininessIsJudgedAfterRounding) {
  // Tracing the second case: 2^115 - 3 ends in binary 101. At 113-bit precision the dropped 01 is
  // below half, so the value stays under 2^-16382 and counts as tiny. At the subnormal quantum
  // 2^-16494 the dropped 101 is above half and rounds up to the smallest normal.
  struct Case {
    const char* label;
    uint128 significand;
    Binary128 expected;
    int flags;
  };
  // significand * 2^-16497 with the leading bit at 2^-16383, just below the
  // smallest normal.
  const Case cases[] = {
      {"115 ones: rounds to the smallest normal at full precision too, not tiny", (kOneBit << 115) - 1,
       MakeBinary128(0x0001000000000000, 0), FE_INEXACT},
      {"rounds up to the smallest normal only at subnormal precision: tiny", (kOneBit << 115) - 3,
       MakeBinary128(0x0001000000000000, 0), FE_UNDERFLOW | FE_INEXACT},
      {"exact subnormal: no flag", (kOneBit << 115) - 8,
       MakeBinary128(0x0000FFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), 0},
  };
  for (const Case& c : cases) {
    // Clearing the flags before each call keeps a flag from the previous case from satisfying this
    // case's check.
    std::feclearexcept(FE_ALL_EXCEPT);
    const Binary128 r =
        RoundPackBinary128(false, -16497, c.significand, false, Binary128Rounding::NearestEven);
    EXPECT_EQ(std::fetestexcept(kFlags), c.flags) << c.label;
    EXPECT_EQ(Hex(r), Hex(c.expected)) << c.label;
  }
}

TEST(RoundPackBinary128, OverflowValueFollowsTheDirection) {
  const Binary128 inf = MakeBinary128(0x7FFF000000000000, 0);
  const Binary128 max = MakeBinary128(0x7FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF);
  auto negate = [](Binary128 v) { return MakeBinary128(v.hi ^ 0x8000000000000000, v.lo); };
  struct Case {
    Binary128Rounding mode;
    bool negative;
    Binary128 expected;
  };
  // A direction that moves away from zero for the sign (nearest, Up for positive, Down for
  // negative) gives infinity; the others stop at the largest finite value.
  const Case cases[] = {
      {Binary128Rounding::NearestEven, false, inf}, {Binary128Rounding::NearestEven, true, negate(inf)},
      {Binary128Rounding::TowardZero, false, max},  {Binary128Rounding::TowardZero, true, negate(max)},
      {Binary128Rounding::Up, false, inf},          {Binary128Rounding::Up, true, negate(max)},
      {Binary128Rounding::Down, false, max},        {Binary128Rounding::Down, true, negate(inf)},
  };
  for (const Case& c : cases) {
    std::feclearexcept(FE_ALL_EXCEPT);
    // 2^16384 exactly: one beyond the largest finite exponent.
    EXPECT_EQ(Hex(RoundPackBinary128(c.negative, 16384, 1, false, c.mode)), Hex(c.expected))
        << "mode " << static_cast<int>(c.mode) << (c.negative ? " negative" : " positive");
    // Overflow and inexact are expected in every direction, even where the largest finite value
    // comes back.
    EXPECT_EQ(std::fetestexcept(kFlags), FE_OVERFLOW | FE_INEXACT);
  }
}

TEST(RoundPackBinary128, StickyBreaksATie) {
  // 1 + 2^-113 is a tie; anything below the significand makes it round up.
  const uint128 tie = (kOneBit << 114) + 2;
  // Tracing it: 2^114 + 2 has 115 bits, two more than are kept. The dropped 10 is exactly half and
  // the kept last bit is even, so it rounds down to 1.0. With sticky set it is above half and
  // rounds up to low word 1.
  EXPECT_EQ(Hex(RoundPackBinary128(false, -114, tie, false, Binary128Rounding::NearestEven)),
            Hex(MakeBinary128(0x3FFF000000000000, 0)));
  EXPECT_EQ(Hex(RoundPackBinary128(false, -114, tie, true, Binary128Rounding::NearestEven)),
            Hex(MakeBinary128(0x3FFF000000000000, 1)));
}

// The field is bits 10 and 11: 00 nearest, 01 down, 10 up, 11 toward zero. The four words differ
// only there.
TEST(RoundingFromX87ControlWord, ReadsBitsTenAndEleven) {
  EXPECT_EQ(RoundingFromX87ControlWord(0x027F), Binary128Rounding::NearestEven);
  EXPECT_EQ(RoundingFromX87ControlWord(0x067F), Binary128Rounding::Down);
  EXPECT_EQ(RoundingFromX87ControlWord(0x0A7F), Binary128Rounding::Up);
  EXPECT_EQ(RoundingFromX87ControlWord(0x0E7F), Binary128Rounding::TowardZero);
}

}  // namespace
}  // namespace qmr
