// The digit writers: every eight-digit word against plain division, and
// seeded numbers of every length, leading zeros included, against the C
// library's conversion, writing nothing outside their place.
#include "digits/digit_assembly.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/sweep.h"

namespace qmr {
namespace {

TEST(DigitAssembly, EveryEightDigitWord) {
  // Every x below 10^8 in the optimised build; a stride that still meets
  // every value of each lane's four digits under the sanitizers.
  const std::uint32_t step = test::SweepCount(10) == 10 ? 1 : 7;
  char want[8];
  for (std::uint32_t x = 0; x < 100000000; x += step) {
    // Plain division, digit by digit from the right.
    std::uint32_t rest = x;
    for (int k = 7; k >= 0; --k, rest /= 10) want[k] = static_cast<char>('0' + rest % 10);
    const std::uint64_t word = digit_assembly::EightDigits(x);
    if (std::memcmp(&word, want, 8) != 0) {
      FAIL() << x << " gives " << std::string(reinterpret_cast<const char*>(&word), 8);
    }
  }
}

TEST(DigitAssembly, WriteDigitsOfEveryLength) {
  std::mt19937_64 rng(0xD161);
  const std::uint64_t count = test::SweepCount(200000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const int c = 1 + static_cast<int>(i % 19);
    std::uint64_t limit = 1;
    for (int k = 0; k < c; ++k) limit *= 10;
    // Short numbers too, for the leading zeros.
    std::uint64_t q = rng() % limit;
    if ((i & 3) == 0) q %= 1 + rng() % 1000;
    char want[32];
    std::snprintf(want, sizeof want, "%0*llu", c, static_cast<unsigned long long>(q));
    char out[32];
    std::memset(out, '#', sizeof out);
    digit_assembly::WriteDigits(q, c, out + 4);
    ASSERT_EQ(std::string(out, sizeof out), std::string(4, '#') + want + std::string(28 - c, '#'))
        << q << " in " << c << " digits";
  }
}

TEST(DigitAssembly, DivisionByTenTo19) {
  // Seeded numbers of every length below 2^127, and those next to every
  // multiple of 10^19 that a carry or a cut could meet.
  using u128 = unsigned __int128;
  const u128 ten19 = static_cast<u128>(10000000000000000000ull);
  std::mt19937_64 rng(0xD1019);
  const std::uint64_t count = test::SweepCount(1000000);
  for (std::uint64_t i = 0; i < count; ++i) {
    u128 q = ((static_cast<u128>(rng()) << 64) | rng()) >> (1 + i % 127);
    if ((i & 3) == 0) q = (q % (static_cast<u128>(1) << 63)) * ten19 - 1 + (rng() % 3);
    q &= ~(static_cast<u128>(1) << 127);
    ASSERT_EQ(digit_assembly::DivideByTenTo19(q), static_cast<std::uint64_t>(q / ten19))
        << static_cast<std::uint64_t>(q >> 64) << " " << static_cast<std::uint64_t>(q);
  }
  const u128 top = ~static_cast<u128>(0) >> 1;
  EXPECT_EQ(digit_assembly::DivideByTenTo19(top), static_cast<std::uint64_t>(top / ten19));
}

}  // namespace
}  // namespace qmr
