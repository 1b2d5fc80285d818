// BigInteger against unsigned __int128 where both fit, with limbs drawn from
// the values that break long division (0, 1, 2^31, 2^32 - 1 ...), and the
// powers-of-five table against plain repeated multiplication.
#include <gtest/gtest.h>

#include <random>

#include "common/sweep.h"
#include "render/big_integer.h"
#include "render/powers_of_five.h"

namespace qmr {
namespace {

using u128 = unsigned __int128;

// Rebuilds the value from the limbs, most significant first, with limb 0 as the lowest; a u128
// holds at most four 32-bit limbs, hence the size check.
u128 Value(const BigInteger& x) {
  EXPECT_LE(x.size(), 4);
  u128 v = 0;
  for (int i = x.size() - 1; i >= 0; --i) v = (v << 32) | x.limb(i);
  return v;
}

BigInteger Big(u128 v) {
  BigInteger x;
  x.Assign(v);
  return x;
}

// Seven times in ten this picks one of the eight edge limbs, and otherwise a random one, so that
// the carries, borrows and quotient estimates meet their boundary values often.
std::uint32_t AwkwardLimb(std::mt19937_64& rng) {
  constexpr std::uint32_t kAwkward[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};
  return rng() % 10 < 7 ? kAwkward[rng() % 8] : static_cast<std::uint32_t>(rng());
}

// Each case divides an (n+1)-limb number by an n-limb divisor. The quotient comes back from the
// call, and the remainder is left in the numerator.
TEST(BigInteger, DivideRemainderMatchesWideDivision) {
  // Includes the rare case where the estimated quotient digit is one too
  // large and the divisor has to be added back (about 2 in 1000 here).
  std::mt19937_64 rng(0xD1D);
  const std::uint64_t count = test::SweepCount(1000000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const int n = 1 + static_cast<int>(rng() % 3);
    u128 d = 0;
    for (int k = 0; k < n; ++k) d = (d << 32) | AwkwardLimb(rng);
    // Setting the top bit of the divisor's highest limb makes it normalized, as a one-limb
    // quotient step needs.
    d |= static_cast<u128>(0x80000000) << (32 * (n - 1));
    u128 u = 0;
    for (int k = 0; k <= n; ++k) u = (u << 32) | AwkwardLimb(rng);
    if (n < 3) {
      // Since u is below d·2^32, u / d is at most 0xFFFFFFFF.
      u %= d << 32;  // the quotient must fit one limb
    } else if (u / d > 0xFFFFFFFFu) {
      // For n = 3, d << 32 would overflow. Instead the quotient is cut to its low 32 bits and the
      // remainder is kept, so u shrinks and the expected q and u % d stay exact.
      u = u % d + d * (u / d % 0x100000000u);
    }
    BigInteger num = Big(u);
    const BigInteger den = Big(d);
    const std::uint32_t q = num.DivideRemainder(den);
    ASSERT_EQ(static_cast<u128>(q), u / d) << "n " << n << " case " << i;
    ASSERT_TRUE(Value(num) == u % d) << "n " << n << " case " << i;
  }
}

TEST(BigInteger, ArithmeticMatchesWideIntegers) {
  std::mt19937_64 rng(0xA217);
  for (int i = 0; i < 100000; ++i) {
    const u128 a = (static_cast<u128>(AwkwardLimb(rng)) << 32 | AwkwardLimb(rng));
    const u128 b = (static_cast<u128>(AwkwardLimb(rng)) << 32 | AwkwardLimb(rng));
    BigInteger x = Big(a);
    const std::uint32_t limbs[2] = {static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
    x.Multiply(limbs, 2);
    ASSERT_TRUE(Value(x) == a * b);

    const int shift = static_cast<int>(rng() % 64);
    BigInteger y = Big(a);
    y.ShiftLeft(shift);
    ASSERT_TRUE(Value(y) == a << shift);

    const std::uint32_t m = AwkwardLimb(rng);
    BigInteger z = Big(a);
    z.MultiplySmall(m);
    ASSERT_TRUE(Value(z) == a * m);

    // a·b + a = a·(b + 1), which stays below 2^128 because a and b are both below 2^64.
    // Subtracting min(a, b), or a times a multiplier of at most b, never goes negative.
    const u128 big = a * b + a;
    const u128 small = std::min(a, b);
    BigInteger s = Big(big);
    s.Subtract(Big(small));
    ASSERT_TRUE(Value(s) == big - small);
    BigInteger t = Big(big);
    t.SubtractMultiple(Big(a), static_cast<std::uint32_t>(std::min<u128>(b, 0xFFFFFFFFu)));
    ASSERT_TRUE(Value(t) == big - a * std::min<u128>(b, 0xFFFFFFFFu));
    ASSERT_EQ(Compare(Big(a), Big(b)), a < b ? -1 : a > b ? 1 : 0);
  }
}

TEST(BigInteger, PowersOfFiveMatchRepeatedMultiplication) {
  BigInteger expected;
  expected.Assign(3);
  BigInteger got;
  // expected holds 3·5^p at each step. Only sampled exponents are checked: multiples of 61 and of
  // 128, the ones just before each multiple of 128, and the last nine up to the limit.
  for (int p = 0; p <= big_integer_limits::kLargestPowerOfFive; ++p) {
    if (p % 61 == 0 || p % 128 == 0 || p % 128 == 127 || p >= big_integer_limits::kLargestPowerOfFive - 8) {
      AssignTimesPowerOfFive(got, 3, p);
      ASSERT_EQ(Compare(got, expected), 0) << "3 * 5^" << p;
    }
    expected.MultiplySmall(5);
  }
}

}  // namespace
}  // namespace qmr
