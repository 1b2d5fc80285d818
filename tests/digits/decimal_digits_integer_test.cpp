// The whole-number path: for every whole value below 2^128 of every kind it
// answers, and its answer equals the exact path's in every rounding mode,
// over random integers of every length and over integers built to put an
// exact tie or an exact cut (runs of zeros) at the requested last place;
// it declines everything else. The same for its rounded integer form.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/digit_paths.h"
#include "common/sweep.h"
#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_integer.h"

namespace qmr {
namespace {

using u128 = unsigned __int128;

constexpr RealKind kKinds[] = {RealKind::Binary32, RealKind::Binary64, RealKind::Binary128};

std::string Decimal(u128 x) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
    x /= 10;
  } while (x != 0);
  return s;
}

int Precision(RealKind kind) { return FormatOf(kind).fractionBits + 1; }

// The encoding of the whole number n > 0, which must be representable.
RealValue Encode(RealKind kind, u128 n, bool negative) {
  const RealFormat f = FormatOf(kind);
  const int length = BitLength(n);
  const int p = Precision(kind);
  const u128 significand = length <= p ? n << (p - length) : n >> (length - p);
  EXPECT_EQ(length <= p ? n : significand << (length - p), n) << "not representable";
  const u128 biased = static_cast<u128>(length - 1 + f.exponentBias);
  const u128 bits = (static_cast<u128>(negative) << (f.storageBits - 1)) | (biased << f.fractionBits) |
                    (significand & ((static_cast<u128>(1) << f.fractionBits) - 1));
  return RealValue{kind, FromBits(bits)};
}

u128 RandomBits(std::mt19937_64& rng) { return (static_cast<u128>(rng()) << 64) | rng(); }

// A random whole number of `length` bits that the kind holds exactly.
u128 RandomWhole(std::mt19937_64& rng, RealKind kind, int length) {
  const int kept = std::min(length, Precision(kind));
  const u128 top = static_cast<u128>(1) << (kept - 1);
  const u128 m = top | (RandomBits(rng) & (top - 1));
  return m << (length - kept);
}

// Every mode of `request`; fails (and returns false) at the first request the
// path declines or answers differently from the exact path. Significant-digit
// requests of at most 37 digits are also held to the rounded integer forms:
// the 64-bit one up to 19 digits, the 128-bit one up to 37.
bool Agrees(DigitRequest request, const std::string& label, test::PathCounts& counts) {
  const test::PathUnderTest run{
      .path = GenerateDigitsInteger, .name = "integer", .mustAnswer = true, .digitsOnly = false};
  if (!test::AgreesInEveryMode(run, request, counts, label)) return false;
  if (request.fixed || request.maxSignificant > 37) return true;
  std::vector<char> exact(128);
  for (RoundingMode mode : test::kEveryMode) {
    request.rounding = mode;
    const DigitResult e = GenerateDigitsExact(request, exact);
    const std::string wantRounded =
        std::string(e.digits, static_cast<std::size_t>(e.count)) + " " + std::to_string(e.exponent);
    const DecodedReal v = Decode(request.value);
    LongRoundedDigits wide;
    bool took = RoundDigitsInteger(v, request.maxSignificant, mode, wide);
    // q's digits, then the zeros counted apart.
    std::string got = took ? Decimal(wide.q) + std::string(static_cast<std::size_t>(wide.zeros), '0') + " " +
                                 std::to_string(wide.exponent)
                           : "declined";
    if (took && request.maxSignificant <= 19) {
      RoundedDigits narrow;
      took = RoundDigitsInteger(v, request.maxSignificant, mode, narrow);
      const std::string narrowText = std::to_string(narrow.q) + " " + std::to_string(narrow.exponent);
      if (!took || narrowText != got) got = "64-bit form: " + (took ? narrowText : "declined");
    }
    if (got != wantRounded) {
      ADD_FAILURE() << label << " maxSignificant " << request.maxSignificant << " mode "
                    << static_cast<int>(mode) << "\n rounded " << got << "\n exact   " << wantRounded;
      return false;
    }
  }
  return true;
}

TEST(DecimalDigitsInteger, AnswersEveryWholeNumberLikeTheExactPath) {
  std::mt19937_64 rng(0x1A7E6E5);
  const std::uint64_t count = test::SweepCount(200000);
  test::PathCounts counts;
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = kKinds[i % 3];
    const int length = 1 + static_cast<int>(rng() % 128);
    const u128 n = RandomWhole(rng, kind, length);
    const int digits = static_cast<int>(Decimal(n).size());
    DigitRequest request;
    request.value = Encode(kind, n, (rng() & 1) != 0);
    if (i % 2 == 0) {
      request.maxSignificant = 1 + static_cast<std::int32_t>(rng() % 40);
    } else {
      // The last place anywhere from two places above the first digit to
      // three below the units; now and then capped by maxSignificant.
      request.fixed = true;
      request.fractionDigits = -digits - 2 + static_cast<std::int32_t>(rng() % (digits + 6));
      request.maxSignificant = rng() % 4 == 0 ? 1 + static_cast<std::int32_t>(rng() % 40) : 100;
    }
    if (!Agrees(request, Decimal(n), counts)) return;
  }
  EXPECT_GT(counts.tiesSeen, 0u);
}

// n = u * 10^d / 2: with u odd the part below the last place 10^d is exactly
// one half, with u even it is exactly zero; one unit more or less (when the
// kind holds it) is a near tie or a cut next to a run of zeros or nines.
TEST(DecimalDigitsInteger, DecidesExactTiesAndCuts) {
  std::mt19937_64 rng(0x1A7E71E);
  const std::uint64_t count = test::SweepCount(100000);
  test::PathCounts counts;
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = kKinds[i % 3];
    const int p = Precision(kind);
    // 5^d must leave room in the significand: 5^d < 2^(p - 4).
    int d = 1 + static_cast<int>(rng() % 38);
    u128 five = 1;
    for (int j = 0; j < d; ++j) five *= 5;
    while (BitLength(five) > p - 4) {
      five /= 5;
      --d;
    }
    const int room = p - BitLength(five);
    const u128 u = 1 + RandomBits(rng) % ((static_cast<u128>(1) << room) - 1);
    u128 ten = 1;
    for (int j = 0; j < d; ++j) ten *= 10;
    u128 n = u * (ten / 2);
    if (BitLength(n) > 127 || n / (ten / 2) != u) continue;
    if (rng() % 4 == 0 && BitLength(n + 1) <= p) n += (rng() & 1) != 0 ? 1 : -1;
    const int digits = static_cast<int>(Decimal(n).size());
    DigitRequest request;
    request.value = Encode(kind, n, (rng() & 1) != 0);
    if (i % 2 == 0 && digits > d) {
      request.maxSignificant = std::min(digits - d, 40);
    } else {
      request.fixed = true;
      request.fractionDigits = -d;
      request.maxSignificant = 100;
    }
    if (!Agrees(request, Decimal(n), counts)) return;
  }
  EXPECT_GT(counts.tiesSeen, count / 8) << "exact ties reached";
}

TEST(DecimalDigitsInteger, DeclinesAllButWholeNumbersBelow2To128) {
  struct Case {
    const char* label;
    RealValue value;
  };
  const u128 one128 = static_cast<u128>(0x3FFF) << 112;
  const Case cases[] = {
      {"one half", RealValue::FromDouble(0.5)},
      {"a fraction in the last bit", RealValue::FromDouble(4503599627370495.5)},
      {"2^128", RealValue::FromDouble(0x1p128)},
      {"binary128 2^128", RealValue::FromBinary128(FromBits(one128 + (static_cast<u128>(128) << 112)))},
      {"binary128 1 + 2^-112", RealValue::FromBinary128(FromBits(one128 + 1))},
      {"zero", RealValue::FromDouble(0.0)},
      {"infinity", RealValue::FromBits64(0x7FF0000000000000)},
      {"NaN", RealValue::FromBits32(0x7FC00000)},
  };
  std::vector<char> workspace(128);
  for (const Case& c : cases) {
    DigitResult r;
    EXPECT_FALSE(GenerateDigitsInteger({c.value, false, 17, 0}, workspace, r)) << c.label;
    const DecodedReal v = Decode(c.value);
    RoundedDigits rounded;
    if (v.cls == RealClass::Finite) {
      EXPECT_FALSE(RoundDigitsInteger(v, 17, RoundingMode::NearestEven, rounded)) << c.label;
      LongRoundedDigits wide;
      EXPECT_FALSE(RoundDigitsInteger(v, 30, RoundingMode::NearestEven, wide)) << c.label;
    }
  }
  // The largest binary32, (2^24 - 1) * 2^104, has 39 digits and is taken.
  const RealValue largest = RealValue::FromBits32(0x7F7FFFFF);
  DigitResult r;
  ASSERT_TRUE(GenerateDigitsInteger({largest, false, 9, 0}, workspace, r));
  EXPECT_EQ(test::DigitText(r), "0 + 39 340282347");
  // Fixed-point with the last place at 10^39: the value is below one half of it.
  ASSERT_TRUE(GenerateDigitsInteger({largest, true, 100, -39, RoundingMode::NearestAway}, workspace, r));
  EXPECT_EQ(test::DigitText(r), "11 + 0 ");
  ASSERT_TRUE(GenerateDigitsInteger({largest, true, 100, -39, RoundingMode::Up}, workspace, r));
  EXPECT_EQ(test::DigitText(r), "0 + 40 1");
}

}  // namespace
}  // namespace qmr
