// The closed forms of the digit generator against exact integer arithmetic:
// FloorLog10Pow2 over the whole range it promises, and the size of the
// largest power of five the big integers must hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "digits/big_integer.h"
#include "digits/decimal_exponent.h"

namespace qmr {
namespace {

// A plain little-endian natural number; only what the walk below needs.
struct Natural {
  std::vector<std::uint32_t> limbs{1};

  void MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }

  int BitLength() const {
    return static_cast<int>(32 * (limbs.size() - 1)) + (32 - __builtin_clz(limbs.back()));
  }

  friend bool operator<(const Natural& a, const Natural& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size();
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
      if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i];
    }
    return false;
  }
};

constexpr std::int32_t kStatedRange = 20000;

TEST(FloorLog10Pow2Test, MatchesExactLogarithmOverWholeStatedRange) {
  // Walk e upwards keeping 2^e and 10^(k+1) with k = floor(e * log10 2),
  // i.e. 10^k <= 2^e < 10^(k+1).
  Natural twoToE;
  Natural nextPowerOfTen;
  nextPowerOfTen.MultiplySmall(10);
  std::int32_t k = 0;
  for (std::int32_t e = 0; e <= kStatedRange; ++e) {
    while (!(twoToE < nextPowerOfTen)) {
      nextPowerOfTen.MultiplySmall(10);
      ++k;
    }
    ASSERT_EQ(FloorLog10Pow2(e), k) << "e = " << e;
    // 2^e is a power of ten only for e = 0, so for e > 0 e * log10 2 is not
    // an integer and floor(-x) = -floor(x) - 1.
    if (e > 0) {
      ASSERT_EQ(FloorLog10Pow2(-e), -k - 1) << "e = " << -e;
    }
    twoToE.MultiplySmall(2);
  }
}

TEST(BigIntegerLimitsTest, LargestPowerOfFiveHasTheStatedBitLength) {
  Natural power;
  for (int i = 0; i < big_integer_limits::kLargestPowerOfFive; ++i) power.MultiplySmall(5);
  EXPECT_EQ(power.BitLength(), big_integer_limits::kLargestPowerOfFiveBits);
}

}  // namespace
}  // namespace qmr
