/*
 * Tests NextRepresentable32/64/128 and the directional Nearest32/64/128 while the fixture holds
 * flush-to-zero and denormals-are-zero on. Fixed tables cover the values around zero, the
 * subnormal border, the largest finite value, infinity and NaN. A separate table checks errno and
 * the floating-point flags that each call leaves. A typed sweep then compares each kind with the C
 * library's nextafter on random operands. All results are compared as bit patterns, so signed
 * zeros and NaN encodings are told apart.
 */
#include "numeric/next_representable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <sstream>
#include <string>

#include "common/sweep.h"
#include "numeric/binary128_arithmetic.h"
#include "numeric/binary128_samples.h"
#include "numeric/float128_oracle.h"
#include "numeric/fp_mode_guards.h"

namespace qmr {
namespace {

using test::Hex;

// The exceptions compared after each call; any other raised flag, such as FE_DIVBYZERO, is masked
// out of the comparison.
constexpr int kFlags = FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// Bit-cast helpers let the tests compare encodings, so -0 and +0 differ.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
float F(std::uint32_t b) { return std::bit_cast<float>(b); }
double D(std::uint64_t b) { return std::bit_cast<double>(b); }

// Biased exponent equal to the bias with a zero fraction encodes 1.
constexpr Binary128 kOne128 = MakeBinary128(0x3FFF000000000000, 0);

// Every value runs with flush-to-zero and denormals-are-zero switched on, as
// the report runs: results built on the encoding must not notice.
class NextRepresentableInFlushModes : public testing::Test {
 protected:
  // Constructed before each test body runs, so every test in the fixture runs under the modes it
  // sets.
  test::FlushAndDenormalsAreZero modes_;
};

TEST_F(NextRepresentableInFlushModes, TheModesAreReallyOn) {
  // A subnormal operand reads as zero, and a tiny product flushes to zero.
  volatile float subnormal = F(0x00000001);
  volatile float one = 1.0f;
  volatile float product = subnormal * one;
  // Denormals-are-zero is only asserted when the guard reports that it set the bit.
  if ((modes_.bitsSet() & platform::kMxcsrDenormalsAreZero) != 0) {
    EXPECT_EQ(Bits(product), 0u);
  }
  volatile float tiny = 0x1p-100f;
  volatile float flushed = tiny * tiny;
  EXPECT_EQ(Bits(flushed), 0u);
}

TEST_F(NextRepresentableInFlushModes, WhatTheReportComputes) {
  // The SSE subtractions are the processor's own, under the same modes.
  volatile float one32 = 1.0f;
  volatile double one64 = 1.0;
  const float up32 = Nearest32(one32, 1.0f);
  const float down32 = Nearest32(one32, -1.0f);
  const double up64 = Nearest64(one64, 1.0);
  const double down64 = Nearest64(one64, -1.0);
  volatile float upDifference32 = up32 - one32;
  volatile float downDifference32 = down32 - one32;
  volatile double upDifference64 = up64 - one64;
  volatile double downDifference64 = down64 - one64;

  // Stepping off zero still gives the smallest subnormal, because the step is built on the
  // encoding even with flush-to-zero on.
  EXPECT_EQ(Bits(Nearest32(0.0f, 1.0f)), 0x00000001u);
  EXPECT_EQ(Bits(Nearest32(0.0f, -1.0f)), 0x80000001u);
  EXPECT_EQ(Bits(up32), 0x3F800001u);
  EXPECT_EQ(Bits(down32), 0x3F7FFFFFu);
  // 1 + 2^-23 minus 1 is 2^-23: biased exponent 127 - 23 = 104, and 104 << 23 = 0x34000000.
  EXPECT_EQ(Bits(upDifference32), 0x34000000u);
  // 1 - 2^-24 minus 1 is -2^-24: exponent 103 with the sign set gives 0xB3800000.
  EXPECT_EQ(Bits(downDifference32), 0xB3800000u);
  EXPECT_EQ(Bits(up64), 0x3FF0000000000001u);
  EXPECT_EQ(Bits(down64), 0x3FEFFFFFFFFFFFFFu);
  // The binary64 gaps are 2^-52 above 1 (exponent 1023 - 52 = 0x3CB) and 2^-53 below it (0x3CA).
  EXPECT_EQ(Bits(upDifference64), 0x3CB0000000000000u);
  EXPECT_EQ(Bits(downDifference64), 0xBCA0000000000000u);

  const Binary128 minusOne128 = NegateBinary128(kOne128);
  const Binary128 up128 = Nearest128(kOne128, kOne128);
  const Binary128 down128 = Nearest128(kOne128, minusOne128);
  EXPECT_EQ(Hex(up128), "3FFF0000 00000000 00000000 00000001");
  EXPECT_EQ(Hex(down128), "3FFEFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  // The gap above 1 is 2^-112, so the exponent field is 0x3FFF - 112 = 0x3F8F; below 1 the gap is
  // 2^-113, signed, giving 0xBF8E.
  EXPECT_EQ(Hex(SubtractBinary128(up128, kOne128, Binary128Rounding::NearestEven)),
            "3F8F0000 00000000 00000000 00000000");
  EXPECT_EQ(Hex(SubtractBinary128(down128, kOne128, Binary128Rounding::NearestEven)),
            "BF8E0000 00000000 00000000 00000000");
}

// Nearest32 steps by the sign bit of its second operand alone, so zeros and NaNs as directions
// point by their sign.
TEST_F(NextRepresentableInFlushModes, Binary32EdgeCases) {
  struct Case {
    const char* label;
    std::uint32_t x, s, expected;
  };
  const Case cases[] = {
      {"-0 up gives the positive subnormal", 0x80000000, 0x3F800000, 0x00000001},
      {"direction -0 points down", 0x3F800000, 0x80000000, 0x3F7FFFFF},
      {"direction +0 points up", 0x3F800000, 0x00000000, 0x3F800001},
      {"direction by a NaN's sign bit, set", 0x3F800000, 0xFFC00000, 0x3F7FFFFF},
      {"direction by a NaN's sign bit, clear", 0x3F800000, 0x7FC00000, 0x3F800001},
      {"largest finite up is infinity", 0x7F7FFFFF, 0x3F800000, 0x7F800000},
      {"infinity up stays infinity", 0x7F800000, 0x3F800000, 0x7F800000},
      {"infinity down is the largest finite", 0x7F800000, 0xBF800000, 0x7F7FFFFF},
      {"smallest subnormal toward zero is +0", 0x00000001, 0xBF800000, 0x00000000},
      {"negative smallest subnormal toward zero is -0", 0x80000001, 0x3F800000, 0x80000000},
      {"smallest normal into the subnormals", 0x00800000, 0xBF800000, 0x007FFFFF},
      {"largest subnormal up to the smallest normal", 0x007FFFFF, 0x3F800000, 0x00800000},
      {"-1 up moves toward zero", 0xBF800000, 0x3F800000, 0xBF7FFFFF},
  };
  for (const Case& c : cases) {
    // The label names the failing row, since every row runs in one test.
    EXPECT_EQ(Bits(Nearest32(F(c.x), F(c.s))), c.expected) << c.label;
  }
}

TEST_F(NextRepresentableInFlushModes, Binary64AndBinary128EdgeCases) {
  EXPECT_EQ(Bits(Nearest64(0.0, 1.0)), 0x0000000000000001u);
  EXPECT_EQ(Bits(Nearest64(D(0x0010000000000000), -1.0)), 0x000FFFFFFFFFFFFFu);
  EXPECT_EQ(Bits(Nearest64(D(0x7FEFFFFFFFFFFFFF), 1.0)), 0x7FF0000000000000u);
  EXPECT_EQ(Bits(Nearest64(D(0x8000000000000001), 1.0)), 0x8000000000000000u);

  const Binary128 minusOne = NegateBinary128(kOne128);
  EXPECT_EQ(Hex(Nearest128(MakeBinary128(0, 0), minusOne)), "80000000 00000000 00000000 00000001");
  EXPECT_EQ(Hex(Nearest128(minusOne, kOne128)), "BFFEFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  EXPECT_EQ(Hex(Nearest128(MakeBinary128(0x0001000000000000, 0), minusOne)),
            "0000FFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  EXPECT_EQ(Hex(Nearest128(MakeBinary128(0x7FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), kOne128)),
            "7FFF0000 00000000 00000000 00000000");
  EXPECT_EQ(Hex(Nearest128(MakeBinary128(0x7FFF000000000000, 0), minusOne)),
            "7FFEFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  // The borrow and the carry run through all four 32-bit words.
  EXPECT_EQ(Hex(Nearest128(MakeBinary128(0x4000000000000000, 0), minusOne)),
            "3FFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  // The next case runs the other way: an all-ones fraction below 2 carries into the exponent field
  // and gives exactly 2.
  EXPECT_EQ(Hex(Nearest128(MakeBinary128(0x3FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), kOne128)),
            "40000000 00000000 00000000 00000000");
  // A direction NaN with its sign bit set points down.
  EXPECT_EQ(Hex(Nearest128(kOne128, MakeBinary128(0xFFFF800000000000, 0))),
            "3FFEFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
}

TEST_F(NextRepresentableInFlushModes, NaNAndEqualOperands) {
  // The input is a signaling NaN; the mask checks the exponent field and the quiet bit, so only
  // quieting is asserted, not the payload.
  EXPECT_EQ(Bits(NextRepresentable32(F(0x7FA00000), 1.0f)) & 0x7FC00000u, 0x7FC00000u);  // quieted
  EXPECT_EQ(Bits(NextRepresentable32(1.0f, F(0x7FC00001))) & 0x7FC00000u, 0x7FC00000u);
  EXPECT_EQ(Bits(NextRepresentable64(D(0xFFF8000000000000), 0.0)), 0xFFF8000000000000u);
  // A NaN operand stays a NaN: only the all-ones exponent is checked.
  EXPECT_EQ(BiasedExponentOf(Nearest128(MakeBinary128(0x7FFF000000000000, 5), kOne128)), 0x7FFFu);
  // Equal as numbers gives y itself.
  EXPECT_EQ(Bits(NextRepresentable32(0.0f, -0.0f)), 0x80000000u);
  EXPECT_EQ(Bits(NextRepresentable64(-0.0, 0.0)), 0u);
  EXPECT_EQ(Bits(NextRepresentable32(2.0f, 2.0f)), 0x40000000u);
  EXPECT_EQ(Hex(NextRepresentable128(MakeBinary128(0x8000000000000000, 0), MakeBinary128(0, 0))),
            "00000000 00000000 00000000 00000000");
}

// The range error and the flags: errno 34 for both range cases in binary32
// and binary64 (a zero x included), only for overflow in binary128.
TEST_F(NextRepresentableInFlushModes, RangeErrorAndFlags) {
  // Each row's run is a captureless lambda converted to a function pointer, so the table can be a
  // plain array.
  struct Case {
    const char* label;
    void (*run)();
    bool rangeError;
    int flags;
  };
  const Case cases[] = {
      {"binary32 normal step", [] { (void)NextRepresentable32(1.0f, 2.0f); }, false, 0},
      {"binary32 overflow", [] { (void)NextRepresentable32(F(0x7F7FFFFF), F(0x7F800000)); }, true,
       FE_OVERFLOW | FE_INEXACT},
      {"binary32 from zero", [] { (void)NextRepresentable32(0.0f, 1.0f); }, true, FE_UNDERFLOW | FE_INEXACT},
      {"binary32 into the subnormals", [] { (void)NextRepresentable32(F(0x00800000), 0.0f); }, true,
       FE_UNDERFLOW | FE_INEXACT},
      {"binary32 to zero", [] { (void)NextRepresentable32(F(0x00000001), 0.0f); }, true,
       FE_UNDERFLOW | FE_INEXACT},
      {"binary32 subnormal up to normal", [] { (void)NextRepresentable32(F(0x007FFFFF), 1.0f); }, false, 0},
      {"binary64 overflow", [] { (void)NextRepresentable64(D(0xFFEFFFFFFFFFFFFF), D(0xFFF0000000000000)); },
       true, FE_OVERFLOW | FE_INEXACT},
      {"binary64 from zero", [] { (void)NextRepresentable64(-0.0, -1.0); }, true, FE_UNDERFLOW | FE_INEXACT},
      {"binary64 infinity down", [] { (void)NextRepresentable64(D(0x7FF0000000000000), 0.0); }, false, 0},
      {"binary128 overflow",
       [] { (void)Nearest128(MakeBinary128(0x7FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), kOne128); }, true,
       FE_OVERFLOW | FE_INEXACT},
      {"binary128 from zero", [] { (void)Nearest128(MakeBinary128(0, 0), kOne128); }, false,
       FE_UNDERFLOW | FE_INEXACT},
      {"binary128 into the subnormals",
       [] { (void)Nearest128(MakeBinary128(0x0001000000000000, 0), NegateBinary128(kOne128)); }, false,
       FE_UNDERFLOW | FE_INEXACT},
      {"binary128 NaN", [] { (void)Nearest128(MakeBinary128(0x7FFF800000000000, 0), kOne128); }, false, 0},
  };
  for (const Case& c : cases) {
    // errno and the flags are reset first, so each row sees only its own call's effects.
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    c.run();
    const int flags = std::fetestexcept(kFlags);
    // Rows whose call is expected to leave errno untouched expect it still at zero.
    EXPECT_EQ(errno, c.rangeError ? 34 : 0) << c.label;
    EXPECT_EQ(flags, c.flags) << c.label;
  }
}

// Oracle sweeps against glibc's nextafterf/nextafter and libquadmath's
// nextafterq; NaN results only need to be NaNs.

template <class Bits>
bool SameOrBothNaN(Bits a, Bits b, Bits infinity) {
  // All bits except the sign bit, for example 0x7FFFFFFF for 32-bit patterns.
  constexpr Bits kMagnitude = static_cast<Bits>(~(Bits{1} << (sizeof(Bits) * 8 - 1)));
  // An encoding is a NaN exactly when its magnitude is above the infinity pattern.
  const bool nanA = (a & kMagnitude) > infinity;
  const bool nanB = (b & kMagnitude) > infinity;
  // When either side is a NaN the two match only if both are; otherwise the whole pattern must be
  // equal, so -0 and +0 differ.
  return nanA || nanB ? nanA && nanB : a == b;
}

// One oracle sweep for every kind: the kind's operands, its step, and the
// oracle's (glibc for binary32 and binary64, libquadmath for binary128).
struct Next32 {
  // A fixed seed per kind makes each sweep repeat the same operands on every run.
  static constexpr std::uint64_t kSeed = 0x5eed0101;
  static auto Operands(test::Rng& rng) { return test::RandomNextafterOperands32(rng); }
  static std::uint32_t Actual(std::uint32_t x, std::uint32_t y) {
    return Bits(NextRepresentable32(F(x), F(y)));
  }
  static std::uint32_t Expected(std::uint32_t x, std::uint32_t y) {
    return Bits(test::OracleNextafterf(F(x), F(y)));
  }
  static bool Same(std::uint32_t a, std::uint32_t b) {
    return SameOrBothNaN<std::uint32_t>(a, b, 0x7F800000u);
  }
  static std::string Text(std::uint32_t bits) {
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
  }
};

struct Next64 {
  static constexpr std::uint64_t kSeed = 0x5eed0102;
  static auto Operands(test::Rng& rng) { return test::RandomNextafterOperands64(rng); }
  static std::uint64_t Actual(std::uint64_t x, std::uint64_t y) {
    return Bits(NextRepresentable64(D(x), D(y)));
  }
  static std::uint64_t Expected(std::uint64_t x, std::uint64_t y) {
    return Bits(test::OracleNextafter(D(x), D(y)));
  }
  static bool Same(std::uint64_t a, std::uint64_t b) {
    return SameOrBothNaN<std::uint64_t>(a, b, 0x7FF0000000000000u);
  }
  static std::string Text(std::uint64_t bits) {
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
  }
};

struct Next128 {
  static constexpr std::uint64_t kSeed = 0x5eed0103;
  static auto Operands(test::Rng& rng) { return test::RandomNextafterOperands128(rng); }
  static Binary128 Actual(Binary128 x, Binary128 y) { return NextRepresentable128(x, y); }
  static Binary128 Expected(Binary128 x, Binary128 y) { return test::OracleNextafterq(x, y); }
  static bool Same(Binary128 a, Binary128 b) { return test::SameResult(a, b); }
  static std::string Text(Binary128 bits) { return Hex(bits); }
};

template <class Kind>
class NextRepresentableOracleSweep : public testing::Test {};
using NextKinds = testing::Types<Next32, Next64, Next128>;
// Each of the three kinds runs the same sweep body through its static members.
TYPED_TEST_SUITE(NextRepresentableOracleSweep, NextKinds);

TYPED_TEST(NextRepresentableOracleSweep, AgreesWithTheOracle) {
  test::Rng rng(TypeParam::kSeed);
  // The number of draws comes from test::SweepCount, which is passed one million.
  const std::uint64_t count = test::SweepCount(1'000'000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto [x, y] = TypeParam::Operands(rng);
    const auto actual = TypeParam::Actual(x, y);
    const auto expected = TypeParam::Expected(x, y);
    if (!TypeParam::Same(actual, expected)) {
      ADD_FAILURE() << "next(" << TypeParam::Text(x) << ", " << TypeParam::Text(y)
                    << ") = " << TypeParam::Text(actual) << ", oracle " << TypeParam::Text(expected);
      // The loop stops at the first mismatch, so a fault reports one failure with its operands in
      // hex instead of flooding the log.
      return;
    }
  }
}

}  // namespace
}  // namespace qmr
