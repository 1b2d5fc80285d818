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

TEST(DigitAssembly, EverySixteenDigitHalf) {
  // Every x below 10^8 as the first eight digits and, reversed, as the last
  // eight, so that each half meets every value (a stride under the
  // sanitizers, as above).
  const std::uint64_t step = test::SweepCount(10) == 10 ? 1 : 7;
  char want[17];
  char out[18];
  for (std::uint64_t x = 0; x < 100000000; x += step) {
    const std::uint64_t n = x * 100000000 + (99999999 - x);
    std::uint64_t rest = n;
    for (int k = 15; k >= 0; --k, rest /= 10) want[k] = static_cast<char>('0' + rest % 10);
    out[0] = out[17] = '#';
    digit_assembly::WriteSixteen(n, out + 1);
    if (std::memcmp(out + 1, want, 16) != 0 || out[0] != '#' || out[17] != '#') {
      FAIL() << n << " gives " << std::string(out, 18);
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

TEST(DigitAssembly, DivisionsByTenTo16And19) {
  // Seeded numbers of every length below 2^127, and those next to every
  // multiple of the divisor that a carry or a cut could meet.
  using u128 = unsigned __int128;
  const u128 ten16 = static_cast<u128>(10000000000000000ull);
  const u128 ten19 = static_cast<u128>(10000000000000000000ull);
  std::mt19937_64 rng(0xD1019);
  const std::uint64_t count = test::SweepCount(1000000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const u128 divisor = (i & 4) != 0 ? ten16 : ten19;
    u128 q = ((static_cast<u128>(rng()) << 64) | rng()) >> (1 + i % 127);
    if ((i & 3) == 0) q = (q % (static_cast<u128>(1) << 63)) * divisor - 1 + (rng() % 3);
    q &= ~(static_cast<u128>(1) << 127);
    const u128 got = divisor == ten16 ? digit_assembly::DivideByTenTo16(q) : digit_assembly::DivideByTenTo19(q);
    ASSERT_TRUE(got == q / divisor) << "10^" << (divisor == ten16 ? 16 : 19) << " into "
                                   << static_cast<std::uint64_t>(q >> 64) << " " << static_cast<std::uint64_t>(q);
  }
  const u128 top = ~static_cast<u128>(0) >> 1;
  EXPECT_EQ(digit_assembly::DivideByTenTo19(top), static_cast<std::uint64_t>(top / ten19));
  EXPECT_TRUE(digit_assembly::DivideByTenTo16(top) == top / ten16);
}

TEST(DigitAssembly, WriteDigits128OfEveryLength) {
  using u128 = unsigned __int128;
  std::mt19937_64 rng(0xD1612);
  const std::uint64_t count = test::SweepCount(200000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const int c = 1 + static_cast<int>(i % 38);
    u128 limit = 1;
    for (int k = 0; k < c; ++k) limit *= 10;
    // Short numbers too, for the leading zeros, and runs of nines and zeros.
    u128 q = ((static_cast<u128>(rng()) << 64) | rng()) % limit;
    if ((i & 3) == 0) q %= 1 + rng() % 1000;
    if ((i & 7) == 1) q = limit - 1 - rng() % 2;
    std::string want(static_cast<std::size_t>(c), '0');
    u128 rest = q;
    for (int k = c - 1; k >= 0; --k, rest /= 10) want[static_cast<std::size_t>(k)] = static_cast<char>('0' + static_cast<int>(rest % 10));
    char out[48];
    std::memset(out, '#', sizeof out);
    digit_assembly::WriteDigits128(q, c, out + 4);
    ASSERT_EQ(std::string(out, sizeof out), std::string(4, '#') + want + std::string(44 - static_cast<std::size_t>(c), '#'))
        << c << " digits";
  }
}

// The cut of a digit string against integer arithmetic: the string is the
// number N, the kept part floor(N / 10^drop) and the remainder compared with
// half of 10^drop decide, by each mode's rule written out here, whether one
// unit is added.
bool ExpectedUp(RoundingMode mode, std::uint64_t remainder, std::uint64_t unit, std::uint64_t kept,
                bool negative) {
  if (remainder == 0) return false;
  const bool aboveHalf = 2 * remainder > unit;
  const bool half = 2 * remainder == unit;
  switch (mode) {
    case RoundingMode::NearestEven: return aboveHalf || (half && kept % 2 == 1);
    case RoundingMode::NearestAway: return aboveHalf || half;
    case RoundingMode::TowardZero: return false;
    case RoundingMode::Up: return !negative;
    case RoundingMode::Down: return negative;
  }
  return false;
}

TEST(DigitAssembly, CutOfADigitStringAgainstIntegers) {
  std::mt19937_64 rng(0xC07);
  const RoundingMode modes[] = {RoundingMode::NearestEven, RoundingMode::TowardZero, RoundingMode::Up,
                                RoundingMode::Down, RoundingMode::NearestAway};
  const std::uint64_t count = test::SweepCount(200000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const int c = 1 + static_cast<int>(rng() % 18);
    const int keep = static_cast<int>(rng() % (c + 1));
    // Runs of nines and of zeros, and exact halves, are what the cut is about.
    char text[20];
    for (int k = 0; k < c; ++k) {
      const std::uint64_t r = rng() % 8;
      text[k] = r < 3 ? '9' : r < 5 ? '0' : r == 5 ? '5' : static_cast<char>('0' + rng() % 10);
    }
    const RoundingMode mode = modes[rng() % 5];
    const bool negative = (rng() & 1) != 0;
    std::uint64_t n = 0;
    for (int k = 0; k < c; ++k) n = n * 10 + static_cast<std::uint64_t>(text[k] - '0');
    std::uint64_t unit = 1;
    for (int k = keep; k < c; ++k) unit *= 10;
    std::uint64_t kept = n / unit;
    std::uint64_t limit = 1;
    for (int k = 0; k < keep; ++k) limit *= 10;
    if (ExpectedUp(mode, n % unit, unit, kept, negative)) ++kept;
    const bool carry = kept == limit;
    char want[20];
    std::snprintf(want, sizeof want, "%0*llu", keep, static_cast<unsigned long long>(carry ? 0 : kept));

    const std::string input(text, static_cast<std::size_t>(c));
    ASSERT_EQ(digit_assembly::CutCarriesOut(text, c, keep, mode, negative), carry)
        << input << " cut after " << keep << ", mode " << static_cast<int>(mode) << ", negative " << negative;
    ASSERT_EQ(std::string(text, static_cast<std::size_t>(c)), input) << "the query changed the digits";
    ASSERT_EQ(digit_assembly::CutDigits(text, c, keep, mode, negative), carry)
        << input << " cut after " << keep;
    ASSERT_EQ(std::string(text, static_cast<std::size_t>(keep)),
              std::string(want, static_cast<std::size_t>(keep)))
        << input << " cut after " << keep << ", mode " << static_cast<int>(mode) << ", negative " << negative;
  }
}

// Positions past the string read as zeros: a cut there keeps every digit
// and drops nothing, and the query reads nothing beyond the string.
TEST(DigitAssembly, CutPastTheDigitsDropsNothing) {
  const char nines[] = {'9', '9', '#'};
  EXPECT_FALSE(digit_assembly::CutCarriesOut(nines, 2, 3, RoundingMode::Up, false));
  EXPECT_FALSE(digit_assembly::CutCarriesOut(nines, 2, 2, RoundingMode::Up, false));
  EXPECT_TRUE(digit_assembly::CutCarriesOut(nines, 2, 1, RoundingMode::Up, false));
  EXPECT_TRUE(digit_assembly::CutCarriesOut(nines, 2, 0, RoundingMode::NearestAway, false));
}

}  // namespace
}  // namespace qmr
