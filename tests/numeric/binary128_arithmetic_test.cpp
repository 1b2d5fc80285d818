/*
 * Tests the software binary128 subtraction, negation and scaling by ten, comparing results bit for
 * bit. Operands and expected results are raw high and low 64-bit words built by MakeBinary128 and
 * compared through Hex, so the sign of zero and NaN payloads count. Each call must also raise
 * exactly the IEEE flags its rounding raises, read with fetestexcept after clearing them. The
 * direction passed must win over the processor's own rounding mode, and flush-to-zero must not
 * change any result; scoped guards set those modes for a test body. Seeded sweeps check against
 * the compiler's __float128 arithmetic and stop at the first mismatch.
 */
#include "numeric/binary128_arithmetic.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "common/sweep.h"
#include "numeric/binary128_samples.h"
#include "numeric/float128_oracle.h"
#include "numeric/fp_mode_guards.h"

namespace qmr {
namespace {

using test::Hex;

// Only these four flags are compared, on both sides: the oracle's flags are masked the same way,
// so any other flag a call raises is ignored.
constexpr int kFlags = FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// The high word holds the sign bit, the 15-bit biased exponent and the top 48 fraction bits; the
// low word holds the other 64. The biased exponent 0x3FFF is the bias itself, so this is 2^0 = 1.
constexpr Binary128 kOne = MakeBinary128(0x3FFF000000000000, 0);
constexpr Binary128 kOnePlusUlp = MakeBinary128(0x3FFF000000000000, 1);  // 1 + 2^-112
constexpr Binary128 kTwo = MakeBinary128(0x4000000000000000, 0);
// 0x3F8E is 16270, which is 0x3FFF minus 113, giving 2^-113; the next constant, 0x3F8D, gives
// 2^-114.
constexpr Binary128 kTwoPowMinus113 = MakeBinary128(0x3F8E000000000000, 0);
constexpr Binary128 kTwoPowMinus114 = MakeBinary128(0x3F8D000000000000, 0);
constexpr Binary128 kPlusZero = MakeBinary128(0, 0);
constexpr Binary128 kMinusZero = MakeBinary128(0x8000000000000000, 0);
// Biased exponent 1 with an empty fraction is the smallest normal; exponent 0 with fraction 1,
// below, is the smallest subnormal.
constexpr Binary128 kSmallestNormal = MakeBinary128(0x0001000000000000, 0);
constexpr Binary128 kSmallestSubnormal = MakeBinary128(0, 1);
constexpr Binary128 kLargestFinite = MakeBinary128(0x7FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF);
constexpr Binary128 kInfinity = MakeBinary128(0x7FFF000000000000, 0);
constexpr Binary128 kMinusInfinity = MakeBinary128(0xFFFF000000000000, 0);
// Both NaNs carry payload 0x1234; only the quiet one has the top fraction bit (0x800000000000 in
// the high word) set.
constexpr Binary128 kQuietNaN = MakeBinary128(0x7FFF800000000000, 0x1234);
constexpr Binary128 kSignalingNaN = MakeBinary128(0x7FFF000000000000, 0x1234);

constexpr Binary128Rounding kNearest = Binary128Rounding::NearestEven;

// Any sign and any payload count, so NaN results are checked without fixing their bits.
bool IsNaNBits(Binary128 v) { return BiasedExponentOf(v) == 0x7FFF && FractionOf(v) != 0; }

struct SubtractCase {
  const char* label;
  Binary128 a, b, expected;
  // Matches the enum order that Direction casts to; a reordering of Binary128Rounding would
  // silently relabel every case.
  unsigned direction;  // 0 nearest, 1 down, 2 up, 3 toward zero
};

// The directions are numbered as Binary128Rounding orders them.
Binary128Rounding Direction(unsigned direction) { return static_cast<Binary128Rounding>(direction); }

// Every case under each of the processor's four directions: the result
// follows the direction passed, never the one the processor holds.
TEST(SubtractBinary128, TableOfLabelledCases) {
  // Worked ties: 1+2^-112 minus -1 is 2+2^-112, exactly half an ulp of 2 (2^-111), so it goes to
  // the even 2. 1+2^-112 minus 2^-113 is 1+2^-113, half an ulp of 1, so it goes to the even 1, or
  // to 1+2^-112 rounding up. 1-2^-114 rounding down goes to 1-2^-113, the largest value below 1.
  // An exact zero difference is +0 except when rounding down.
  const SubtractCase cases[] = {
      {"equal operands give +0", kOne, kOne, kPlusZero, 0},
      {"equal operands give -0 rounding down", kOne, kOne, kMinusZero, 1},
      {"equal operands give +0 rounding up", kOne, kOne, kPlusZero, 2},
      {"-0 minus -0 is +0", kMinusZero, kMinusZero, kPlusZero, 0},
      {"-0 minus +0 is -0", kMinusZero, kPlusZero, kMinusZero, 0},
      {"+0 minus -0 is +0", kPlusZero, kMinusZero, kPlusZero, 1},
      {"sum of magnitudes, tie to even upward to 2", kOnePlusUlp, NegateBinary128(kOne), kTwo, 0},
      {"tie to even down to 1", kOnePlusUlp, kTwoPowMinus113, kOne, 0},
      {"same tie, toward zero", kOnePlusUlp, kTwoPowMinus113, kOne, 3},
      {"same tie, upward", kOnePlusUlp, kTwoPowMinus113, kOnePlusUlp, 2},
      {"below half an ulp rounds back to 1", kOne, kTwoPowMinus114, kOne, 0},
      {"below half an ulp, downward", kOne, kTwoPowMinus114,
       MakeBinary128(0x3FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), 1},
      {"subnormal difference, not zero", kSmallestNormal, MakeBinary128(0x0001000000000000, 1),
       MakeBinary128(0x8000000000000000, 1), 0},
      {"subnormal minus subnormal", MakeBinary128(0, 5), kSmallestSubnormal, MakeBinary128(0, 4), 0},
      {"smallest normal minus smallest subnormal", kSmallestNormal, kSmallestSubnormal,
       MakeBinary128(0x0000FFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), 0},
      {"the step above 1", kOnePlusUlp, kOne, MakeBinary128(0x3F8F000000000000, 0), 0},
      {"the step below 1", MakeBinary128(0x3FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), kOne,
       MakeBinary128(0xBF8E000000000000, 0), 0},
      {"overflow to infinity", kLargestFinite, NegateBinary128(kLargestFinite), kInfinity, 0},
      {"overflow toward zero stays finite", kLargestFinite, NegateBinary128(kLargestFinite), kLargestFinite,
       3},
      {"negative overflow rounding up stays finite", NegateBinary128(kLargestFinite), kLargestFinite,
       NegateBinary128(kLargestFinite), 2},
      {"infinity minus -infinity", kInfinity, kMinusInfinity, kInfinity, 0},
      {"finite minus infinity", kOne, kInfinity, kMinusInfinity, 0},
      {"infinity minus finite", kMinusInfinity, kLargestFinite, kMinusInfinity, 0},
  };
  // The guard holds processor direction `processor` while every case runs with its own direction,
  // so each case is met under all four processor modes.
  for (unsigned processor = 0; processor < 4; ++processor) {
    test::RoundingDirection inForce(processor);
    for (const SubtractCase& c : cases) {
      EXPECT_EQ(Hex(SubtractBinary128(c.a, c.b, Direction(c.direction))), Hex(c.expected))
          << c.label << ", processor direction " << processor;
    }
  }
}

// Infinity minus infinity of the same sign gives some NaN. A quiet NaN operand comes back
// unchanged. A signaling one comes back quieted: the quiet bit is set and payload 0x1234 is kept.
TEST(SubtractBinary128, NaNResults) {
  EXPECT_TRUE(IsNaNBits(SubtractBinary128(kInfinity, kInfinity, kNearest)));
  EXPECT_TRUE(IsNaNBits(SubtractBinary128(kMinusInfinity, kMinusInfinity, kNearest)));
  EXPECT_EQ(Hex(SubtractBinary128(kQuietNaN, kOne, kNearest)), Hex(kQuietNaN));
  EXPECT_EQ(Hex(SubtractBinary128(kOne, kSignalingNaN, kNearest)),
            Hex(MakeBinary128(0x7FFF800000000000, 0x1234)));
}

// The subnormal result of the exact case raises no underflow because nothing was lost. A quiet NaN
// operand raises nothing, and a signaling one raises only invalid.
TEST(SubtractBinary128, RaisesTheFlagsOfTheRounding) {
  struct FlagCase {
    const char* label;
    Binary128 a, b;
    int flags;
  };
  const FlagCase cases[] = {
      {"exact", kOnePlusUlp, kOne, 0},
      {"inexact", kOne, kTwoPowMinus114, FE_INEXACT},
      {"overflow", kLargestFinite, NegateBinary128(kLargestFinite), FE_OVERFLOW | FE_INEXACT},
      {"exact subnormal result raises no underflow", kSmallestNormal, MakeBinary128(0x0001000000000000, 1),
       0},
      {"infinity minus infinity", kInfinity, kInfinity, FE_INVALID},
      {"signaling NaN operand", kSignalingNaN, kOne, FE_INVALID},
      {"quiet NaN operand", kQuietNaN, kOne, 0},
  };
  for (const FlagCase& c : cases) {
    // Clearing before each call keeps one case's flags from showing in the next.
    std::feclearexcept(FE_ALL_EXCEPT);
    (void)SubtractBinary128(c.a, c.b, kNearest);
    EXPECT_EQ(std::fetestexcept(kFlags), c.flags) << c.label;
  }
}

// With flush-to-zero and denormals-are-zero held, subnormal operands are still read as they are
// and subnormal results are still returned.
TEST(SubtractBinary128, IgnoresFlushToZero) {
  test::FlushAndDenormalsAreZero modes;
  EXPECT_EQ(Hex(SubtractBinary128(kSmallestNormal, MakeBinary128(0x0001000000000000, 1), kNearest)),
            Hex(MakeBinary128(0x8000000000000000, 1)));
  EXPECT_EQ(Hex(SubtractBinary128(MakeBinary128(0, 5), kSmallestSubnormal, kNearest)),
            Hex(MakeBinary128(0, 4)));
}

// Only bit 63 of the high word flips. A signaling NaN keeps its payload and stays signaling, and
// no flag is raised.
TEST(NegateBinary128, InvertsOnlyTheSignBit) {
  EXPECT_EQ(Hex(NegateBinary128(kPlusZero)), Hex(kMinusZero));
  EXPECT_EQ(Hex(NegateBinary128(kOne)), Hex(MakeBinary128(0xBFFF000000000000, 0)));
  EXPECT_EQ(Hex(NegateBinary128(kSignalingNaN)), Hex(MakeBinary128(0xFFFF000000000000, 0x1234)));
  std::feclearexcept(FE_ALL_EXCEPT);
  (void)NegateBinary128(kSignalingNaN);
  EXPECT_EQ(std::fetestexcept(kFlags), 0);
}

// Worked values: 10 has biased exponent 0x4002 (2^3) and fraction 0.25, so 8 × 1.25. For a
// subnormal of 5 units, dividing by ten gives 0.5 units, a tie that goes to the even 0. For 15
// units it gives 1.5, which goes to the even 2. Three units times ten is exactly 30 units, and the
// sign is kept.
TEST(ScaleBinary128ByTen, TableOfLabelledCases) {
  struct Case {
    const char* label;
    Binary128 (*op)(Binary128);
    Binary128 a, expected;
  };
  const Case cases[] = {
      {"1 * 10", MultiplyBinary128ByTen, kOne, MakeBinary128(0x4002400000000000, 0)},
      {"1 / 10 rounds up at the last bit", DivideBinary128ByTen, kOne,
       MakeBinary128(0x3FFB999999999999, 0x999999999999999A)},
      {"largest finite * 10 overflows", MultiplyBinary128ByTen, kLargestFinite, kInfinity},
      {"smallest subnormal / 10 rounds to zero", DivideBinary128ByTen, kSmallestSubnormal, kPlusZero},
      {"5 subnormal units / 10 is a tie, to even 0", DivideBinary128ByTen, MakeBinary128(0, 5), kPlusZero},
      {"15 subnormal units / 10 is a tie, to even 2", DivideBinary128ByTen, MakeBinary128(0, 15),
       MakeBinary128(0, 2)},
      {"subnormal * 10 stays exact", MultiplyBinary128ByTen, MakeBinary128(0x8000000000000000, 3),
       MakeBinary128(0x8000000000000000, 30)},
      {"-0 * 10", MultiplyBinary128ByTen, kMinusZero, kMinusZero},
      {"-infinity / 10", DivideBinary128ByTen, kMinusInfinity, kMinusInfinity},
  };
  // Each entry names its operation through a function pointer, so both scalings share one table.
  for (const Case& c : cases) EXPECT_EQ(Hex(c.op(c.a)), Hex(c.expected)) << c.label;
  EXPECT_TRUE(IsNaNBits(MultiplyBinary128ByTen(kSignalingNaN)));
  EXPECT_TRUE(IsNaNBits(DivideBinary128ByTen(kQuietNaN)));
}

// Oracle sweeps: every result bit-identical to the compiler's __float128
// arithmetic, and the same IEEE flags raised.

template <class Generate, class Operation, class Oracle>
void SweepAgainstOracle(const char* name, std::uint64_t seed, Generate generate, Operation operation,
                        Oracle oracle) {
  // The oracle runs before the flags are cleared, so only the flags of the operation under test
  // are measured. A failure reports both operands, both results and both flag sets. The sweep then
  // returns, so each sweep reports at most one mismatch.
  test::Rng rng(seed);
  const std::uint64_t count = test::SweepCount(1'000'000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto [a, b] = generate(rng);
    const test::OracleResult expected = oracle(a, b);
    std::feclearexcept(FE_ALL_EXCEPT);
    const Binary128 actual = operation(a, b);
    const int flags = std::fetestexcept(kFlags);
    if (!test::SameResult(actual, expected.value) || flags != (expected.flags & kFlags)) {
      ADD_FAILURE() << name << " mismatch at sample " << i << ": a = " << Hex(a) << ", b = " << Hex(b)
                    << "\n  got      " << Hex(actual) << " flags " << flags << "\n  expected "
                    << Hex(expected.value) << " flags " << (expected.flags & kFlags);
      return;
    }
  }
}

// Fixes the direction to nearest-even so subtraction fits the two-operand signature the sweep
// calls.
Binary128 SubtractToNearest(Binary128 a, Binary128 b) { return SubtractBinary128(a, b, kNearest); }

TEST(Binary128OracleSweep, Subtract) {
  SweepAgainstOracle("subtract", 0x5eed0001, test::RandomSubtractOperands, SubtractToNearest,
                     test::OracleSubtract);
}

// The oracle rounds in the direction the processor holds (fesetround's).
TEST(Binary128OracleSweep, SubtractInEveryDirectedRounding) {
  // The processor is set to the same direction that is passed, because the oracle follows the
  // processor's mode. Each direction uses its own seed. Nearest is left to the plain sweep.
  for (unsigned direction : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "rounding direction " << direction);
    test::RoundingDirection mode(direction);
    const auto subtract = [direction](Binary128 a, Binary128 b) {
      return SubtractBinary128(a, b, Direction(direction));
    };
    SweepAgainstOracle("subtract", 0x5eed0010 + direction, test::RandomSubtractOperands, subtract,
                       test::OracleSubtract);
  }
}

// The report subtracts with flush-to-zero on; subnormal results must not notice.
TEST(Binary128OracleSweep, SubtractWithFlushToZeroOn) {
  // The modes are held for the whole sweep, oracle included, with the same seed scheme as the
  // plain sweep.
  test::FlushAndDenormalsAreZero modes;
  SweepAgainstOracle("subtract", 0x5eed0020, test::RandomSubtractOperands, SubtractToNearest,
                     test::OracleSubtract);
}

// The second operand is an unused zero, so one-operand operations fit the pair the sweep expects.
std::pair<Binary128, Binary128> OneOperand(test::Rng& rng) { return {test::RandomOperand(rng), Binary128{}}; }

// The lambdas drop the unused second operand on both the operation and the oracle side.
TEST(Binary128OracleSweep, MultiplyByTen) {
  SweepAgainstOracle(
      "multiply by ten", 0x5eed0002, OneOperand,
      [](Binary128 a, Binary128) { return MultiplyBinary128ByTen(a); },
      [](Binary128 a, Binary128) { return test::OracleMultiplyByTen(a); });
}

TEST(Binary128OracleSweep, DivideByTen) {
  SweepAgainstOracle(
      "divide by ten", 0x5eed0003, OneOperand, [](Binary128 a, Binary128) { return DivideBinary128ByTen(a); },
      [](Binary128 a, Binary128) { return test::OracleDivideByTen(a); });
}

}  // namespace
}  // namespace qmr
