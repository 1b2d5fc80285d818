// The paths that may decline, each against the exact path on the same
// input in every mode: whenever a path answers, its answer is the exact
// one's. The inputs are the oracle sweep's families cut to what each path
// takes (19 digits for the fast path, 38 for the wide one), where the cut
// halfway points sit closest to where a rounding changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "common/sweep.h"
#include "conversion/binary_oracle.h"
#include "conversion/decimal_to_binary_exact.h"
#include "conversion/decimal_to_binary_fast.h"
#include "conversion/decimal_to_binary_wide.h"

namespace qmr {
namespace {

constexpr Binary128Rounding kAllRoundings[] = {Binary128Rounding::NearestEven, Binary128Rounding::Down,
                                               Binary128Rounding::Up, Binary128Rounding::TowardZero,
                                               Binary128Rounding::NearestAway};
constexpr const char* kRoundingNames[] = {"NearestEven", "Down", "Up", "TowardZero", "NearestAway"};

// An input of at most `maxDigits` significant digits, as the exact path takes it.
struct ShortDecimal {
  bool negative = false;
  std::string digits;  // first and last digit not zero
  std::int32_t exponent = 0;
  uint128 w = 0;
};

bool Shorten(const test::DecimalCase& c, std::size_t maxDigits, ShortDecimal& out) {
  const std::size_t first = c.digits.find_first_not_of('0');
  if (first == std::string::npos) return false;
  std::string digits = c.digits.substr(first, maxDigits);
  std::int64_t exponent = c.exponent + static_cast<std::int64_t>(c.digits.size() - first - digits.size());
  while (digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (exponent < -6000 || exponent > 6000) return false;
  out.negative = c.negative;
  out.digits = digits;
  out.exponent = static_cast<std::int32_t>(exponent);
  out.w = 0;
  for (char d : digits) out.w = out.w * 10 + static_cast<unsigned>(d - '0');
  return true;
}

PackedBinary Exact(const ShortDecimal& d, RealFormat format, Binary128Rounding mode) {
  TrimmedDecimal t;
  t.negative = d.negative;
  t.digits = d.digits;
  t.exponent = d.exponent;
  t.leadingPower = d.exponent + static_cast<std::int32_t>(d.digits.size()) - 1;
  return DecimalToBinaryExact(t, format, mode);
}

std::string Describe(const ShortDecimal& d, RealKind kind, std::size_t mode) {
  return std::string(d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent) + " to " +
         std::to_string(FormatOf(kind).storageBits) + " bits in " + kRoundingNames[mode];
}

template <RealFormat format>
void SweepFast(RealKind kind, std::uint64_t seed, std::uint64_t count) {
  test::DecimalCaseSource source(kind, seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    ShortDecimal d;
    if (!Shorten(source.Next(), 19, d)) continue;
    const std::int32_t leadingPower = d.exponent + static_cast<std::int32_t>(d.digits.size()) - 1;
    if (leadingPower < decimal_bounds::kTinyLeadingPower || leadingPower >= decimal_bounds::kOverflowLeadingPower) {
      continue;
    }
    for (std::size_t m = 0; m < std::size(kAllRoundings); ++m) {
      PackedBinary fast;
      if (!DecimalToBinaryFast<format>(d.negative, static_cast<std::uint64_t>(d.w), d.exponent, kAllRoundings[m],
                                       fast)) {
        continue;
      }
      const PackedBinary exact = Exact(d, format, kAllRoundings[m]);
      ASSERT_EQ(test::Hex(fast.bits, kind), test::Hex(exact.bits, kind)) << Describe(d, kind, m);
    }
  }
}

void SweepWide(RealKind kind, std::uint64_t seed, std::uint64_t count) {
  const RealFormat format = FormatOf(kind);
  test::DecimalCaseSource source(kind, seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    ShortDecimal d;
    if (!Shorten(source.Next(), 38, d)) continue;
    const std::int32_t leadingPower = d.exponent + static_cast<std::int32_t>(d.digits.size()) - 1;
    if (leadingPower < decimal_bounds::kTinyLeadingPower || leadingPower >= decimal_bounds::kOverflowLeadingPower) {
      continue;
    }
    for (std::size_t m = 0; m < std::size(kAllRoundings); ++m) {
      PackedBinary wide;
      if (!DecimalToBinaryWide(d.negative, d.w, d.exponent, format, kAllRoundings[m], wide)) continue;
      const PackedBinary exact = Exact(d, format, kAllRoundings[m]);
      ASSERT_EQ(test::Hex(wide.bits, kind), test::Hex(exact.bits, kind)) << Describe(d, kind, m);
    }
  }
}

TEST(DecimalToBinaryPaths, FastAgreesWithExact) {
  SweepFast<FormatOf(RealKind::Binary32)>(RealKind::Binary32, 0xFA5732, test::SweepCount(60'000));
  SweepFast<FormatOf(RealKind::Binary64)>(RealKind::Binary64, 0xFA5764, test::SweepCount(60'000));
}

TEST(DecimalToBinaryPaths, WideAgreesWithExact) {
  SweepWide(RealKind::Binary32, 0x1D32, test::SweepCount(30'000));
  SweepWide(RealKind::Binary64, 0x1D64, test::SweepCount(30'000));
  SweepWide(RealKind::Binary128, 0x1D128, test::SweepCount(60'000));
}

// Values that binary holds exactly, w / 5^k x 2^-k with w below 2^126,
// and their neighbours w +- 1, which are not: the wide path answers the
// former without its product, and must agree with the exact path on all.
TEST(DecimalToBinaryPaths, WideAgreesOnValuesBinaryHoldsExactly) {
  std::uint64_t state = 0xE8AC7;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state ^ (state >> 29);
  };
  const uint128 limit = static_cast<uint128>(1) << 126;  // below 10^38: at most 38 digits
  for (std::uint64_t i = 0; i < test::SweepCount(20'000); ++i) {
    const int k = 1 + static_cast<int>(next() % 54);  // 5^54 < 2^126 <= 5^55
    uint128 power = 1;
    for (int j = 0; j < k; ++j) power *= 5;
    const uint128 room = limit / power;
    const uint128 r = 1 + ((static_cast<uint128>(next()) << 64 | next()) >> (next() % 128)) % room;
    for (const int delta : {-1, 0, 1}) {
      ShortDecimal d;
      d.negative = (next() & 1) != 0;
      d.w = r * power + static_cast<uint128>(static_cast<std::int64_t>(delta));
      d.exponent = -k;
      if (d.w == 0) continue;
      while (d.w % 10 == 0) {
        d.w /= 10;
        ++d.exponent;
      }
      for (uint128 v = d.w; v != 0; v /= 10) d.digits.insert(d.digits.begin(), static_cast<char>('0' + v % 10));
      for (const RealKind kind : {RealKind::Binary32, RealKind::Binary64, RealKind::Binary128}) {
        for (std::size_t m = 0; m < std::size(kAllRoundings); ++m) {
          PackedBinary wide;
          const bool answered = DecimalToBinaryWide(d.negative, d.w, d.exponent, FormatOf(kind), kAllRoundings[m], wide);
          if (delta == 0) {
            ASSERT_TRUE(answered) << Describe(d, kind, m);
          }
          if (!answered) continue;
          const PackedBinary exact = Exact(d, FormatOf(kind), kAllRoundings[m]);
          ASSERT_EQ(test::Hex(wide.bits, kind), test::Hex(exact.bits, kind)) << Describe(d, kind, m);
        }
      }
    }
  }
}

// The paths decline only near a point where the rounding changes; values
// that binary holds exactly (the product's low bits all ones) and ordinary
// values are answered, or the common case would fall to the exact path.
TEST(DecimalToBinaryPaths, FastAndWideAnswerExactAndOrdinaryValues) {
  struct Case {
    std::uint64_t w;
    std::int32_t q;
    const char* label;
  };
  const Case cases[] = {
      {125, -2, "1.25, exact"},
      {5, -1, "0.5, exact"},
      {806426061625238250, -3, "exact after the cut of 10^-3"},
      {146949805418478575, -2, "exact after the cut of 10^-2"},
      {1, 0, "one"},
      {17976931348623157, 292, "largest binary64"},
      {5, -310, "subnormal"},
      {123456789012345678, -30, "ordinary"},
  };
  for (const Case& c : cases) {
    for (const Binary128Rounding mode : kAllRoundings) {
      PackedBinary out;
      EXPECT_TRUE(DecimalToBinaryFast<FormatOf(RealKind::Binary64)>(false, c.w, c.q, mode, out)) << c.label;
      EXPECT_TRUE(DecimalToBinaryWide(false, c.w, c.q, FormatOf(RealKind::Binary128), mode, out)) << c.label;
    }
  }
}

}  // namespace
}  // namespace qmr
