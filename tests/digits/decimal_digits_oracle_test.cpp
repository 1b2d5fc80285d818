// Seeded sweeps of GenerateDigits (and its exact path) against the plain
// decimal-expansion oracle, for every kind, both modes and all five rounding
// modes, over value families chosen to hit the hard cases: subnormals, the
// exponent extremes, exact ties at the rounding position and runs of nines
// next to powers of ten. glibc snprintf and std::to_chars give a second
// opinion on binary32 and binary64 under NearestEven.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/sweep.h"
#include "digits/decimal_digits.h"
#include "digits/decimal_digits_exact.h"
#include "digits/decimal_oracle.h"
#include "digits/rough_power_of_ten.h"

namespace qmr {
namespace {

using test::OracleAnswer;

struct KindShape {
  int exponentBits;
  int fractionBits;
};

KindShape ShapeOf(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return {8, 23};
    case RealKind::Binary64: return {11, 52};
    case RealKind::Binary128: break;
  }
  return {15, 112};
}

using u128 = unsigned __int128;

RealValue FromEncoding(RealKind kind, u128 bits) {
  return RealValue{kind, Binary128{static_cast<std::uint64_t>(bits), static_cast<std::uint64_t>(bits >> 64)}};
}

u128 RandomBits(std::mt19937_64& rng) { return (static_cast<u128>(rng()) << 64) | rng(); }

u128 Encode(const KindShape& s, bool negative, std::uint32_t biased, u128 fraction) {
  const u128 mask = (static_cast<u128>(1) << s.fractionBits) - 1;
  return (static_cast<u128>(negative) << (s.exponentBits + s.fractionBits)) |
         (static_cast<u128>(biased) << s.fractionBits) | (fraction & mask);
}

enum class Family { AnyBits, Typical, Subnormal, Extreme, Tie, Nines };

struct Sample {
  RealValue value;
  Family family;
};

Sample RandomValue(std::mt19937_64& rng, RealKind kind, std::uint64_t i) {
  const KindShape s = ShapeOf(kind);
  const std::uint32_t maxBiased = (1u << s.exponentBits) - 1;
  const std::uint32_t bias = maxBiased / 2;
  const bool negative = (rng() & 1) != 0;
  const u128 fraction = RandomBits(rng);
  // Sixteen slots per cycle. Full-range binary128 values cost the oracle a
  // complete expansion of up to 11,500 digits, so they take six slots of the
  // sixteen and the cheap short-expansion families the rest.
  switch (i % 16) {
    case 0:
    case 1: return {FromEncoding(kind, RandomBits(rng)), Family::AnyBits};
    case 2:
    case 7:
    case 8:
    case 9:
    case 10: {  // decimal exponents about -30 .. 30
      const std::uint32_t biased = bias - 100 + static_cast<std::uint32_t>(rng() % 200);
      return {FromEncoding(kind, Encode(s, negative, biased, fraction)), Family::Typical};
    }
    case 3: {  // subnormals, down to the very smallest
      const u128 f = (fraction & ((static_cast<u128>(1) << s.fractionBits) - 1)) >> (rng() % s.fractionBits);
      return {FromEncoding(kind, Encode(s, negative, 0, f == 0 ? 1 : f)), Family::Subnormal};
    }
    case 4: {  // the ends of the exponent range
      const std::uint32_t biased = (rng() & 1) != 0 ? 1 + static_cast<std::uint32_t>(rng() % 8)
                                                    : maxBiased - 1 - static_cast<std::uint32_t>(rng() % 8);
      return {FromEncoding(kind, Encode(s, negative, biased, fraction)), Family::Extreme};
    }
    case 5:
    case 6:
    case 11:
    case 12:
    case 13: {  // few significant bits and a small negative power of two: the
                // decimal expansion is short and ends in 5, so one digit less is a tie
      const int keepBits = 1 + static_cast<int>(rng() % 20);
      const u128 f =
          fraction & ~((static_cast<u128>(1) << (s.fractionBits - std::min(keepBits, s.fractionBits))) - 1);
      const std::uint32_t biased = bias - 30 + static_cast<std::uint32_t>(rng() % 60);
      return {FromEncoding(kind, Encode(s, negative, biased, f)), Family::Tie};
    }
    default: {  // a few units in the last place around a power of ten
      const int range = kind == RealKind::Binary32 ? 37 : kind == RealKind::Binary64 ? 307 : 4900;
      const int x = -range + static_cast<int>(rng() % static_cast<std::uint64_t>(2 * range + 1));
      const __float128 p = test::RoughPowerOfTen(x);
      u128 bits = 0;
      // binary32 and binary64 round the close binary128 value to their nearest;
      // binary128 itself may be some units off, so it strays further.
      int stray = 3;
      if (kind == RealKind::Binary32) {
        bits = std::bit_cast<std::uint32_t>(static_cast<float>(p));
      } else if (kind == RealKind::Binary64) {
        bits = std::bit_cast<std::uint64_t>(static_cast<double>(p));
      } else {
        bits = std::bit_cast<u128>(p);
        stray = 12;
      }
      bits += static_cast<u128>(rng() % static_cast<std::uint64_t>(2 * stray + 1));
      bits -= static_cast<u128>(stray);
      if (negative) bits |= static_cast<u128>(1) << (s.exponentBits + s.fractionBits);
      return {FromEncoding(kind, bits), Family::Nines};
    }
  }
}

OracleAnswer AsAnswer(const DigitResult& r) {
  OracleAnswer a;
  a.status = r.status;
  a.negative = r.negative;
  a.exponent = r.exponent;
  if (r.status != DigitStatus::ZeroResult) a.digits.assign(r.digits, static_cast<std::size_t>(r.count));
  return a;
}

// Checks one request through both entry points; false after the first mismatch.
bool Agrees(const DigitRequest& request, const test::DecimalExpansion* expansion,
            std::vector<char>& workspace) {
  const OracleAnswer expected =
      expansion != nullptr ? test::RoundByHand(*expansion, request) : test::OracleDigits(request);
  const OracleAnswer viaDispatcher = AsAnswer(GenerateDigits(request, workspace));
  if (viaDispatcher != expected) {
    ADD_FAILURE() << "GenerateDigits: " << test::Describe(request) << "\n  got    " << viaDispatcher.digits
                  << " X " << viaDispatcher.exponent << " status " << static_cast<int>(viaDispatcher.status)
                  << " negative " << viaDispatcher.negative << "\n  wanted " << expected.digits << " X "
                  << expected.exponent << " status " << static_cast<int>(expected.status) << " negative "
                  << expected.negative;
    return false;
  }
  const OracleAnswer viaExact = AsAnswer(GenerateDigitsExact(request, workspace));
  if (viaExact != expected) {
    ADD_FAILURE() << "GenerateDigitsExact: " << test::Describe(request) << "\n  got    " << viaExact.digits
                  << " X " << viaExact.exponent << "\n  wanted " << expected.digits << " X "
                  << expected.exponent;
    return false;
  }
  return true;
}

void Sweep(RealKind kind, std::uint64_t seed, std::uint64_t fullCount) {
  std::mt19937_64 rng(seed);
  std::vector<char> workspace(128);
  const std::uint64_t count = test::SweepCount(fullCount);
  std::uint64_t ties = 0;
  constexpr RoundingMode kModes[] = {RoundingMode::NearestEven, RoundingMode::TowardZero, RoundingMode::Up,
                                     RoundingMode::Down, RoundingMode::NearestAway};
  for (std::uint64_t i = 0; i < count; ++i) {
    const Sample sample = RandomValue(rng, kind, i);
    DigitRequest base;
    base.value = sample.value;
    const DecodedReal d = Decode(sample.value);
    if (d.cls != RealClass::Finite) {
      for (RoundingMode mode : kModes) {
        base.rounding = mode;
        base.maxSignificant = 1 + static_cast<std::int32_t>(rng() % 40);
        if (!Agrees(base, nullptr, workspace)) return;
      }
      continue;
    }
    const test::DecimalExpansion e = test::ExpandExactly(sample.value);
    const auto length = static_cast<std::int32_t>(e.digits.size());
    const bool tie = sample.family == Family::Tie && length >= 2 && length - 1 <= 37;
    // The expansion ends in 5 whenever the value has a fractional part, so
    // one digit less is an exact tie.
    if (tie && e.digits.back() == '5') ++ties;

    std::vector<DigitRequest> requests;
    DigitRequest r = base;
    r.fixed = false;
    r.maxSignificant = 1 + static_cast<std::int32_t>(rng() % 45);
    requests.push_back(r);
    r.maxSignificant = tie ? length - 1 : 1 + static_cast<std::int32_t>(rng() % 37);
    requests.push_back(r);
    r.fixed = true;
    // Aim the last requested place anywhere from just above the value to
    // past the 37-digit cap; now and then cap by maxSignificant.
    r.fractionDigits = -3 + static_cast<std::int32_t>(rng() % 49) - e.exponent;
    r.maxSignificant = rng() % 4 == 0 ? 1 + static_cast<std::int32_t>(rng() % 40) : 100;
    requests.push_back(r);
    r.fractionDigits = tie ? (length - e.exponent) - 1 : -e.exponent + static_cast<std::int32_t>(rng() % 20);
    r.maxSignificant = 100;
    requests.push_back(r);

    for (DigitRequest q : requests) {
      for (RoundingMode mode : kModes) {
        q.rounding = mode;
        if (!Agrees(q, &e, workspace)) return;
      }
    }
  }
  // Five slots in sixteen are built as ties; about two in three of those have
  // an expansion short enough (38 digits at most) for the tie to be asked for.
  EXPECT_GT(ties, count / 8) << "exact ties checked";
}

TEST(DecimalDigitsOracle, Binary32) { Sweep(RealKind::Binary32, 0x5EED0032, 100000); }
TEST(DecimalDigitsOracle, Binary64) { Sweep(RealKind::Binary64, 0x5EED0064, 100000); }
// Binary128 in four seeded shards of 25,000 values, so they can run side by side.
TEST(DecimalDigitsOracle, Binary128ShardA) { Sweep(RealKind::Binary128, 0x5EED01281, 25000); }
TEST(DecimalDigitsOracle, Binary128ShardB) { Sweep(RealKind::Binary128, 0x5EED01282, 25000); }
TEST(DecimalDigitsOracle, Binary128ShardC) { Sweep(RealKind::Binary128, 0x5EED01283, 25000); }
TEST(DecimalDigitsOracle, Binary128ShardD) { Sweep(RealKind::Binary128, 0x5EED01284, 25000); }

// "d.ddde+XX" -> digits and X (value = 0.digits x 10^X).
void ParseScientific(const char* text, std::string& digits, int& exponent) {
  digits.clear();
  const char* p = text;
  if (*p == '-') ++p;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  exponent = std::atoi(p + 1) + 1;
}

template <typename T>
void SecondOpinion(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<char> workspace(128);
  const std::uint64_t count = test::SweepCount(200000);
  char printed[128];
  std::string want;
  int wantExponent = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = sizeof(T) == 4 ? RealKind::Binary32 : RealKind::Binary64;
    const RealValue v = RandomValue(rng, kind, i).value;
    const DecodedReal d = Decode(v);
    if (d.cls != RealClass::Finite) continue;
    T x;
    std::memcpy(&x, &v.bits.lo, sizeof x);
    const int digits = 1 + static_cast<int>(rng() % 37);
    const DigitRequest request{v, false, digits, 0, RoundingMode::NearestEven};
    const DigitResult r = GenerateDigits(request, workspace);
    const std::string got(r.digits, static_cast<std::size_t>(r.count));

    std::snprintf(printed, sizeof printed, "%.*e", digits - 1, static_cast<double>(x));
    ParseScientific(printed, want, wantExponent);
    ASSERT_EQ(got, want) << "snprintf " << printed << " for " << test::Describe(request);
    ASSERT_EQ(r.exponent, wantExponent) << "snprintf " << printed << " for " << test::Describe(request);

    const auto end =
        std::to_chars(printed, printed + sizeof printed - 1, x, std::chars_format::scientific, digits - 1);
    *end.ptr = '\0';
    ParseScientific(printed, want, wantExponent);
    ASSERT_EQ(got, want) << "to_chars " << printed << " for " << test::Describe(request);
    ASSERT_EQ(r.exponent, wantExponent) << "to_chars " << printed << " for " << test::Describe(request);
  }
}

TEST(DecimalDigitsSecondOpinion, Binary32AgainstSnprintfAndToChars) { SecondOpinion<float>(0xF10A7); }
TEST(DecimalDigitsSecondOpinion, Binary64AgainstSnprintfAndToChars) { SecondOpinion<double>(0xD0B1E); }

}  // namespace
}  // namespace qmr
