// BigInteger against plain wide arithmetic, with limbs drawn from the values
// that break long division (0, 1, 2^63, 2^64 - 1 ...), and the powers-of-five
// table against repeated multiplication.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "common/sweep.h"
#include "digits/big_integer.h"
#include "digits/powers_of_five.h"

namespace qmr {
namespace {

using u128 = unsigned __int128;
using Limb = BigInteger::Limb;
using Wide = std::array<Limb, 5>;  // little-endian

// Seven draws in ten (rng() % 10 < 7) take one of the eight edge limbs; the rest are a full random
// 64-bit value.
Limb AwkwardLimb(std::mt19937_64& rng) {
  constexpr Limb kAwkward[] = {0,
                               1,
                               2,
                               0x7FFFFFFFFFFFFFFF,
                               0x8000000000000000,
                               0x8000000000000001,
                               0xFFFFFFFFFFFFFFFE,
                               0xFFFFFFFFFFFFFFFF};
  return rng() % 10 < 7 ? kAwkward[rng() % 8] : rng();
}

BigInteger FromWide(const Wide& w) {
  BigInteger x;
  // All five limbs are passed, high zero limbs included.
  x.AssignLimbs(w.data(), static_cast<int>(w.size()));
  return x;
}

// Matches the five limbs of x against w, then also rejects x if it reports more limbs than w
// holds.
bool Equals(const BigInteger& x, const Wide& w) {
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    if (x.limb(i) != w[static_cast<std::size_t>(i)]) return false;
  }
  return x.size() <= static_cast<int>(w.size());
}

// q * d + r, by schoolbook multiplication and addition on limbs.
Wide MultiplyAdd(const Wide& d, Limb q, const Wide& r) {
  // With d of at most three nonzero limbs and q one limb, q * d + r fits in four limbs, so
  // dropping the final carry loses nothing. Each t is at most (2^64-1)^2 + 2(2^64-1) = 2^128-1,
  // which fits u128.
  Wide out{};
  Limb carry = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const u128 t = static_cast<u128>(d[i]) * q + r[i] + carry;
    out[i] = static_cast<Limb>(t);
    carry = static_cast<Limb>(t >> 64);
  }
  return out;
}

// Compares from the most significant limb down; equal values give false.
bool Less(const Wide& a, const Wide& b) {
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}

TEST(BigInteger, DivideRemainderRecoversQuotientAndRemainder) {
  // u = q * d + r with r < d; includes the rare case where the estimated
  // quotient digit is one too large and the divisor has to be added back.
  std::mt19937_64 rng(0xD1D);
  const std::uint64_t count = test::SweepCount(1000000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const int n = 1 + static_cast<int>(rng() % 3);
    Wide d{};
    Wide r{};
    for (int k = 0; k < n; ++k) {
      d[static_cast<std::size_t>(k)] = AwkwardLimb(rng);
      r[static_cast<std::size_t>(k)] = AwkwardLimb(rng);
    }
    // Setting the top bit of d's highest limb gives d >= 2^(64n-1), the bound the subtraction
    // below relies on.
    d[static_cast<std::size_t>(n - 1)] |= 0x8000000000000000;
    if (!Less(r, d)) {
      // r < 2^(64n) <= 2d, so one subtraction brings it below d.
      Limb borrow = 0;
      for (std::size_t k = 0; k < r.size(); ++k) {
        // The u128 difference wraps on underflow, and bit 64 of the wrapped value is then 1, so &
        // 1 extracts the borrow.
        const u128 t = static_cast<u128>(r[k]) - d[k] - borrow;
        r[k] = static_cast<Limb>(t);
        borrow = static_cast<Limb>(t >> 64) & 1;
      }
    }
    const Limb q = AwkwardLimb(rng);
    // num is q * d + r with r < d, so DivideRemainder must return q and leave r in num.
    BigInteger num = FromWide(MultiplyAdd(d, q, r));
    const BigInteger den = FromWide(d);
    ASSERT_EQ(num.DivideRemainder(den), q) << "n " << n << " case " << i;
    ASSERT_TRUE(Equals(num, r)) << "n " << n << " case " << i;
  }
}

TEST(BigInteger, ArithmeticMatchesWideIntegers) {
  std::mt19937_64 rng(0xA217);
  for (int i = 0; i < 100000; ++i) {
    const Limb a = AwkwardLimb(rng);
    const Limb b = AwkwardLimb(rng);
    BigInteger x;
    x.Assign(a);
    x.Multiply(&b, 1);
    ASSERT_TRUE(Equals(x, Wide{static_cast<Limb>(static_cast<u128>(a) * b),
                               static_cast<Limb>((static_cast<u128>(a) * b) >> 64)}));

    const int shift = static_cast<int>(rng() % 64);
    BigInteger y;
    y.Assign(a);
    // A shift of 64 to 127 leaves limb 0 zero. For shift 3, a << 3 lands in limbs 1 and 2.
    y.ShiftLeft(shift + 64);
    const u128 shifted = static_cast<u128>(a) << shift;
    ASSERT_TRUE(Equals(y, Wide{0, static_cast<Limb>(shifted), static_cast<Limb>(shifted >> 64)}));

    BigInteger z;
    z.Assign(a);
    z.MultiplySmall(b);
    ASSERT_TRUE(Equals(z, Wide{static_cast<Limb>(static_cast<u128>(a) * b),
                               static_cast<Limb>((static_cast<u128>(a) * b) >> 64)}));

    // big is a * 2^64 + b and small is min(a, b). When a is 0, small is 0; otherwise big is at
    // least 2^64, which exceeds small. So the difference is never negative.
    const u128 big = (static_cast<u128>(a) << 64) | b;
    const u128 small = std::min<u128>(a, b);
    BigInteger s;
    s.Assign(big);
    BigInteger t;
    t.Assign(small);
    s.Subtract(t);
    ASSERT_TRUE(Equals(s, Wide{static_cast<Limb>(big - small), static_cast<Limb>((big - small) >> 64)}));

    // Halving q keeps min(a, b) * q below 2^127, so adding b still fits u128. Removing q times t
    // (which holds min(a, b)) leaves exactly b.
    const Limb q = AwkwardLimb(rng) >> 1;
    const u128 product = static_cast<u128>(std::min(a, b)) * q;
    BigInteger m;
    m.Assign(product + b);
    m.SubtractMultiple(t, q);
    ASSERT_TRUE(Equals(m, Wide{b, 0}));
    BigInteger ba;
    ba.Assign(a);
    BigInteger bb;
    bb.Assign(b);
    // Expects Compare to give -1, 0 or 1 with the sign of a - b.
    ASSERT_EQ(Compare(ba, bb), a < b ? -1 : a > b ? 1 : 0);
  }
}

TEST(BigInteger, PowersOfFiveMatchRepeatedMultiplication) {
  // expected starts at 3 and gains a factor 5 at the end of each pass, so at step p it holds 3 *
  // 5^p.
  BigInteger expected;
  expected.Assign(3);
  BigInteger got;
  for (int p = 0; p <= big_integer_limits::kLargestPowerOfFive; ++p) {
    // Checks only at chosen p: multiples of 61 and of 128, values one below a multiple of 128, and
    // the last nine exponents up to kLargestPowerOfFive.
    if (p % 61 == 0 || p % 128 == 0 || p % 128 == 127 || p >= big_integer_limits::kLargestPowerOfFive - 8) {
      AssignTimesPowerOfFive(got, 3, p);
      ASSERT_EQ(Compare(got, expected), 0) << "3 * 5^" << p;
    }
    expected.MultiplySmall(5);
  }
}

}  // namespace
}  // namespace qmr
