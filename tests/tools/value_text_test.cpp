// The human form's values: every written form and kind, the errors, the
// overflow and underflow notes, correct rounding of decimal input, and the
// exact decimal expansion that -v shows.
#include "tools/value_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "common/sweep.h"
#include "digits/decimal_oracle.h"
#include "tools/exact_decimal.h"
#include "tools/read_binary128.h"
#include "tools/request_text.h"

namespace qmr::tools {
namespace {

using test::BitsText;

// "<kind bytes> <bits>" and the note, or the error.
std::string Read(std::string_view text, RealKind kind = RealKind::Binary64) {
  // Read runs the parser with `kind` as the default and returns the error text itself on failure,
  // so an error and a result can be checked against one expected string.
  std::string error;
  const std::optional<ValueText> v = ParseValueText(text, kind, &error);
  if (!v) return error;
  // The byte count comes from the parsed value's kind, not from the default argument, so a suffix
  // or a pattern's length shows in it: "0.1_4" gives "4 3DCCCCCD" even though the default is
  // binary64.
  std::string s = std::to_string(test::KindBytes(v->value.kind)) + " " + BitsText(v->value);
  // Two spaces set the note apart; the loops below cut at find("  ") to compare the bits alone.
  if (!v->note.empty()) s += "  " + v->note;
  return s;
}

// One input text and the exact string Read must give for it, whether bits with a note or an error.
struct Case {
  const char* text;
  const char* answer;
};

TEST(ValueText, WrittenFormsAndKinds) {
  // Every case here is read with the binary64 default, so any other byte count must come from a
  // suffix or a pattern's length.
  const Case cases[] = {
      {"0.1", "8 3FB999999999999A"},
      {"-0.1", "8 BFB999999999999A"},
      {"+.5", "8 3FE0000000000000"},
      {"5.", "8 4014000000000000"},
      {"1E3", "8 408F400000000000"},
      {"00012.5e-1", "8 3FF4000000000000"},
      {"0", "8 0000000000000000"},
      {"-0.000e99", "8 8000000000000000"},
      {"0.1_4", "4 3DCCCCCD"},
      {"0.1_8", "8 3FB999999999999A"},
      {"0.1_16", "16 3FFB999999999999999999999999999A"},
      {"0x1.8p-3", "8 3FC8000000000000"},
      {"-0X1P+0", "8 BFF0000000000000"},
      {"0x.8", "8 3FE0000000000000"},
      {"0xAp0_4", "4 41200000"},
      {"inf", "8 7FF0000000000000"},
      {"-Infinity_4", "4 FF800000"},
      {"NaN_16", "16 7FFF8000000000000000000000000000"},
      {"#3FB999999999999A", "8 3FB999999999999A"},
      {"#3F800000", "4 3F800000"},  // the length says the kind
      {"#3FFF0000000000000000000000000000", "16 3FFF0000000000000000000000000000"},
      {"1.0D0", "8 3FF0000000000000"},
      {"-25d-1_4", "4 C0200000"},
      {"#3f800000_4", "4 3F800000"},
      {"#3FFF0000000000000000000000000001_16", "16 3FFF0000000000000000000000000001"},
      {"6.5e4931_16", "16 7FFE17BA1B75C50B740A60F120E0FDD9"},
  };
  // Streaming the text names the failing case, since the loop otherwise reports only the two
  // strings.
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.answer) << c.text;
  // --kind sets the kind of values without a suffix; a suffix wins.
  EXPECT_EQ(Read("0.1", RealKind::Binary32), "4 3DCCCCCD");
  // The explicit "_8" overrides the binary128 default, so the result stays 8 bytes.
  EXPECT_EQ(Read("0.1_8", RealKind::Binary128), "8 3FB999999999999A");
  // A pattern's length wins over a default kind nobody asked for, but one
  // given with --kind must agree with it.
  EXPECT_EQ(Read("#3F800000", RealKind::Binary128), "4 3F800000");
  std::string error;
  // With the last argument true the kind counts as asked for, so an 8-digit pattern against
  // binary128 is a conflict and parsing fails.
  EXPECT_FALSE(ParseValueText("#3F800000", RealKind::Binary128, &error, true));
  EXPECT_EQ(error, "error: \"#3F800000\" is 8 hex digits, a binary32 pattern, but --kind asks for binary128");
  // The same pattern with a matching binary32 kind is accepted; `error` is reused, only the result
  // is checked.
  EXPECT_TRUE(ParseValueText("#3F800000", RealKind::Binary32, &error, true));
}

TEST(ValueText, MalformedValuesSayWhatAndWhere) {
  const Case cases[] = {
      {"abc", "error: expected a number, inf, nan or #bits, got \"abc\""},
      {"", "error: expected a number, inf, nan or #bits, got \"\""},
      {"-", "error: expected a number, inf, nan or #bits, got \"-\""},
      {".", "error: expected a number, inf, nan or #bits, got \".\""},
      {"--1", "error: expected a number, inf, nan or #bits, got \"--1\""},
      {"0.1x", "error: unexpected \"x\" after the number \"0.1\" in \"0.1x\""},
      {"1,5", "error: unexpected \",5\" after the number \"1\" in \"1,5\""},
      {"1e", "error: expected the exponent's digits after \"e\" in \"1e\""},
      {"1e+", "error: expected the exponent's digits after \"+\" in \"1e+\""},
      {"0x", "error: expected hex digits after \"0x\" in \"0x\""},
      {"0x1p", "error: expected the exponent's digits after \"p\" in \"0x1p\""},
      {"0x1e3p1", "8 408E300000000000"},  // e is a hex digit there, not an exponent
      {"infinite", "error: expected a number, inf, nan or #bits, got \"infinite\""},
      {"nan(1)", "error: expected a number, inf, nan or #bits, got \"nan(1)\""},
      {"0.1_2", "error: unknown kind \"_2\" in \"0.1_2\" (want _4, _8 or _16)"},
      {"0.1_", "error: unknown kind \"_\" in \"0.1_\" (want _4, _8 or _16)"},
      {"0.1_4_8", "error: unexpected \"_4\" after the number \"0.1\" in \"0.1_4_8\""},
      {"#3F80000",
       "error: a bit pattern is 8, 16 or 32 hex digits after \"#\" (binary32, binary64, binary128), got "
       "\"#3F80000\""},
      {"#3FF000000000000G",
       "error: a bit pattern is 8, 16 or 32 hex digits after \"#\" (binary32, binary64, binary128), got "
       "\"#3FF000000000000G\""},
      {"#3FF0000000000000_16",
       "error: \"#3FF0000000000000\" is 16 hex digits, a binary64 pattern, but \"_16\" asks for binary128"},
      {"1.0d0x", "error: unexpected \"x\" after the number \"1.0d0\" in \"1.0d0x\""},
      {"0x1d", "8 403D000000000000"},  // d is a hex digit there, not an exponent
  };
  // Errors and the hex cases ("0x1e3p1", "0x1d") go through the same Read, so one loop checks
  // both.
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.answer) << c.text;
}

TEST(ValueText, OverflowAndUnderflowAreTold) {
  // The exact decimal of binary64 2^-1074: exact, so no underflow.
  const std::string smallest = ExactDecimal(RealValue::FromBits64(1));
  const Case cases[] = {
      {"1e400", "8 7FF0000000000000  overflow: beyond the largest binary64, rounded to Infinity"},
      {"-1e99999999999999999999",
       "8 FFF0000000000000  overflow: beyond the largest binary64, rounded to -Infinity"},
      {"1.7976931348623158e308", "8 7FEFFFFFFFFFFFFF"},  // below the midpoint to 2^1024: the largest
      {"1.7976931348623159e308",
       "8 7FF0000000000000  overflow: beyond the largest binary64, rounded to Infinity"},
      {"3.4028236e38_4", "4 7F800000  overflow: beyond the largest binary32, rounded to Infinity"},
      {"1.2e4932_16",
       "16 7FFF0000000000000000000000000000  overflow: beyond the largest binary128, rounded to Infinity"},
      {"1e-400", "8 0000000000000000  underflow: below the smallest binary64, rounded to 0"},
      {"-1e-400", "8 8000000000000000  underflow: below the smallest binary64, rounded to -0"},
      {"2.4703282292062327e-324", "8 0000000000000000  underflow: below the smallest binary64, rounded to 0"},
      {"2.4703282292062328e-324", "8 0000000000000001  underflow: rounded to a subnormal binary64"},
      {"1e-310", "8 000012688B70E62B  underflow: rounded to a subnormal binary64"},
      {"0x1p-1074", "8 0000000000000001"},
      {"0x1.8p-1074", "8 0000000000000002  underflow: rounded to a subnormal binary64"},
      {"0x3p-1075", "8 0000000000000002  underflow: rounded to a subnormal binary64"},
      {"0x1p-1075", "8 0000000000000000  underflow: below the smallest binary64, rounded to 0"},
      {"0x1p-1022", "8 0010000000000000"},
      {"1e-40_4", "4 000116C2  underflow: rounded to a subnormal binary32"},
      {"0x1p-16494_16", "16 00000000000000000000000000000001"},
      {"0x1.8p-16494_16", "16 00000000000000000000000000000002  underflow: rounded to a subnormal binary128"},
      {"1e-4966_16",
       "16 00000000000000000000000000000000  underflow: below the smallest binary128, rounded to 0"},
      {"#0000000000000001", "8 0000000000000001"},  // a bit pattern is never rounded
  };
  // Every case's bits and note are compared as one string, so a missing or extra note fails as
  // surely as wrong bits.
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.answer) << c.text;
  // The exact decimal of 2^-1074 is representable, so it reads with no note at all.
  EXPECT_EQ(Read(smallest), "8 0000000000000001");
  // One more digit puts the text just above 2^-1074; it still rounds to that subnormal, but now
  // inexactly, so the underflow note appears.
  EXPECT_EQ(Read(smallest + "1"), "8 0000000000000001  underflow: rounded to a subnormal binary64");
  // The binary128 counterpart: the exact decimal of its smallest subnormal, bit pattern 1.
  const std::string smallest128 = ExactDecimal(RealValue::FromBinary128(FromBits(1)));
  EXPECT_EQ(Read(smallest128 + "_16"), "16 00000000000000000000000000000001");
  // Appending "000001" adds a tiny nonzero tail, making the value inexact but still nearest to
  // pattern 1.
  EXPECT_EQ(Read(smallest128 + "000001_16"),
            "16 00000000000000000000000000000001  underflow: rounded to a subnormal binary128");
}

// Random bit patterns printed with 9, 17 or 36 significant digits (and
// binary32/64 also in their shortest form) read back to the same bits.
TEST(ValueText, DecimalRoundTripsGiveTheSameBits) {
  std::mt19937_64 rng(16016);
  const std::uint64_t count = test::SweepCount(60000);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The kind cycles through the three values in turn, so each gets a third of the iterations.
    const RealKind kind = static_cast<RealKind>(i % 3);
    const RealValue v = test::RandomBits(rng, kind);
    // NaNs are skipped: DecimalText writes every NaN as "nan", which cannot carry the random
    // payload these bits are compared against.
    if (Decode(v).cls == RealClass::NaN) continue;
    // These counts are enough for each kind's values to be told apart, so the text must read back
    // to the very same pattern.
    const int digits = kind == RealKind::Binary32 ? 9 : kind == RealKind::Binary64 ? 17 : 36;
    // The suffix carries the kind, so Read's binary64 default does not matter here.
    const std::string text = test::DecimalText(v, digits, true);
    const std::string read = Read(text);
    // Cutting at the first double space drops any note, such as the underflow note an inexact
    // subnormal brings; with no note, find gives npos and the whole answer is kept.
    ASSERT_EQ(read.substr(0, read.find("  ")), std::to_string(test::KindBytes(kind)) + " " + BitsText(v))
        << text;
    // The shortest-form check covers finite binary32 and binary64 only, since to_chars has
    // overloads for float and double but not for the binary128 type.
    if (kind != RealKind::Binary128 && Decode(v).cls == RealClass::Finite) {
      char buf[64];
      // to_chars with no format gives the shortest text that converts back to the same float or
      // double; for binary32 the low 32 bits are taken as the float.
      const auto r = kind == RealKind::Binary32
                         ? std::to_chars(buf, buf + sizeof buf,
                                         std::bit_cast<float>(static_cast<std::uint32_t>(v.bits.lo)))
                         : std::to_chars(buf, buf + sizeof buf, std::bit_cast<double>(v.bits.lo));
      const std::string shortest(buf, r.ptr);
      // The shortest text has no suffix, so the kind is passed as the default.
      const std::string answer = Read(shortest, kind);
      ASSERT_EQ(answer.substr(0, answer.find("  ")),
                std::to_string(test::KindBytes(kind)) + " " + BitsText(v))
          << shortest;
    }
  }
}

// Hard inputs: the exact midpoint between two neighbouring binary64 values
// rounds to the even one; a little above it rounds up, a little below down.
// The midpoints come from binary128, which holds every one of them exactly,
// expanded by the digit tests' oracle.
TEST(ValueText, HalfwayBinary64InputsRoundToEven) {
  // 2^53+1 lies halfway between 2^53 and 2^53+2 and goes to 2^53, whose significand is even;
  // 2^53+3 goes up to 2^53+4 for the same reason.
  const Case fixed[] = {
      {"9007199254740993", "8 4340000000000000"},  // 2^53 + 1: down to even 2^53
      {"9007199254740995", "8 4340000000000002"},  // 2^53 + 3: up to even 2^53 + 4
      {"1.00000000000000011102230246251565404236316680908203125", "8 3FF0000000000000"},
      {"1.00000000000000011102230246251565404236316680908203125000000000000000001", "8 3FF0000000000001"},
      {"1.00000000000000033306690738754696212708950042724609375", "8 3FF0000000000002"},
  };
  for (const Case& c : fixed) EXPECT_EQ(Read(c.text), c.answer) << c.text;

  std::mt19937_64 rng(1616);
  const std::uint64_t count = test::SweepCount(3000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealValue low = test::RandomBits(rng, RealKind::Binary64);
    // Clearing the sign bit keeps the pair positive, so bits+1 is always the next value up in
    // magnitude.
    const std::uint64_t bits = low.bits.lo & ~(std::uint64_t{1} << 63);
    // 0x7FEFFFFFFFFFFFFF is the largest finite binary64; bits+1 from there is infinity, and larger
    // patterns are infinities or NaNs.
    if (bits >= 0x7FEFFFFFFFFFFFFFu) continue;  // no finite upper neighbour
    const auto lowValue = static_cast<__float128>(std::bit_cast<double>(bits));
    const auto highValue = static_cast<__float128>(std::bit_cast<double>(bits + 1));
    // The midpoint needs one bit more than binary64 holds, which binary128 has. Its exponent range
    // also reaches below binary64's, so even bits 0, with midpoint 2^-1075, is exact and should
    // read back as +0 with an underflow note.
    const __float128 middle = lowValue + (highValue - lowValue) / 2;  // exact in binary128
    // The expansion is 0.digits × 10^exponent, as the text built from it below shows.
    const test::DecimalExpansion e =
        test::ExpandExactly(RealValue::FromBinary128(FromBits(std::bit_cast<uint128>(middle))));
    const std::string exponent = "e" + std::to_string(e.exponent);
    // The two neighbours differ only in the last bit, so exactly one of them is even.
    const std::string even = BitsText(RealValue::FromBits64((bits & 1) == 0 ? bits : bits + 1));
    const std::string up = BitsText(RealValue::FromBits64(bits + 1));
    const std::string down = BitsText(RealValue::FromBits64(bits));
    // Every answer here is binary64, so the prefix is always "8 " (two characters); the note, if
    // any, is cut off.
    const auto bitsOf = [](const std::string& text) {
      const std::string answer = Read(text);
      return answer.substr(
          2, answer.find("  ") == std::string::npos ? std::string::npos : answer.find("  ") - 2);
    };
    ASSERT_EQ(bitsOf("0." + e.digits + exponent), even) << e.digits << exponent;
    // Any nonzero digits past the exact midpoint put the text above it, so it must round up.
    ASSERT_EQ(bitsOf("0." + e.digits + "0000001" + exponent), up) << e.digits << exponent;
    std::string below = e.digits;  // no trailing zeros: its last digit can go down by one
    // Lowering the last digit and appending nines gives a value just under the midpoint, e.g.
    // "...5" becomes "...49999999".
    --below.back();
    ASSERT_EQ(bitsOf("0." + below + "9999999" + exponent), down) << e.digits << exponent;
  }
}

// Decimal text of every shape (leading and trailing zeros, a point anywhere
// or none, E or D or no exponent, signs, up to 45 digits, exponents from far
// below the subnormals to far above the largest) reads as the C library's
// correctly rounded strtof, strtod and strtof128 read it.
TEST(ValueText, DecimalInputAgreesWithTheCLibrary) {
  std::mt19937_64 rng(33033);
  const std::uint64_t count = test::SweepCount(150000);
  const auto pick = [&](std::uint64_t n) { return static_cast<int>(rng() % n); };
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto kind = static_cast<RealKind>(i % 3);
    std::string digits;
    // One iteration in four allows up to 45 digits, past the 36 that binary128 needs; the rest
    // allow up to 20.
    const int length = 1 + pick(i % 4 == 0 ? 45 : 20);
    for (int j = 0; j < length; ++j) digits += static_cast<char>('0' + pick(10));
    if (pick(4) == 0) digits = std::string(static_cast<std::size_t>(pick(5)), '0') + digits;
    if (pick(4) == 0) digits += std::string(static_cast<std::size_t>(pick(5)), '0');
    // The point may fall at any of size+1 places, the very front and end included, giving forms
    // like ".5" and "5.".
    const int point = pick(static_cast<std::uint64_t>(digits.size()) + 1);
    std::string text = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                       digits.substr(static_cast<std::size_t>(point));
    // The point is dropped only when it is inside the digits; erasing at `point` removes exactly
    // the '.'.
    if (pick(3) == 0 && text.back() != '.' && text.front() != '.')
      text.erase(static_cast<std::size_t>(point), 1);
    // Each range reaches well past its kind's normal, subnormal and overflow limits, so rounding
    // to zero and to infinity both come up.
    const int range = kind == RealKind::Binary32 ? 60 : kind == RealKind::Binary64 ? 340 : 5000;
    const int exponent = pick(static_cast<std::uint64_t>(2 * range)) - range;
    std::string cText = text;
    // `text` tries all four exponent letters on the parser, while `cText` always uses "e", the
    // only one of the four strtod does not accept in either case.
    if (pick(5) != 0) {
      const char letter = "eEdD"[pick(4)];
      text += letter + std::to_string(exponent);
      cText += "e" + std::to_string(exponent);
    }
    if (pick(2) == 0) {
      text.insert(0, "-");
      cText.insert(0, "-");
    }
    RealValue expected;
    switch (kind) {
      case RealKind::Binary32: expected = RealValue::FromFloat(std::strtof(cText.c_str(), nullptr)); break;
      case RealKind::Binary64: expected = RealValue::FromDouble(std::strtod(cText.c_str(), nullptr)); break;
      case RealKind::Binary128: expected = RealValue::FromBinary128(ReadBinary128(cText.c_str())); break;
    }
    // `text` never has a suffix, so the kind must be passed as the default for the result to match
    // `expected`.
    const std::string read = Read(text, kind);
    ASSERT_EQ(read.substr(0, read.find("  ")),
              std::to_string(test::KindBytes(kind)) + " " + BitsText(expected))
        << text;
  }
}

// The expansion -v shows against glibc's printf (binary32, binary64) and the
// digit tests' oracle (binary128).
TEST(ExactDecimal, MatchesIndependentExpansions) {
  EXPECT_EQ(ExactDecimal(RealValue::FromDouble(0.1)),
            "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(ExactDecimal(RealValue::FromDouble(-2.5)), "-2.5");
  EXPECT_EQ(ExactDecimal(RealValue::FromDouble(0x1p70)), "1180591620717411303424");
  EXPECT_EQ(ExactDecimal(RealValue::FromDouble(-0.0)), "-0");
  // A NaN with a payload is still written as plain "NaN".
  EXPECT_EQ(ExactDecimal(RealValue::FromBits64(0x7FF8000000000001)), "NaN");
  EXPECT_EQ(ExactDecimal(RealValue::FromBits32(0xFF800000)), "-Infinity");

  std::mt19937_64 rng(160016);
  const std::uint64_t count = test::SweepCount(3000);
  std::vector<char> buf(1200);
  for (std::uint64_t i = 0; i < count; ++i) {
    const RealKind kind = static_cast<RealKind>(i % 3);
    // Since i%30 == 2 implies i%3 == 2, only one binary128 iteration in ten runs.
    if (kind == RealKind::Binary128 && i % 30 != 2) continue;  // long expansions: fewer of them
    const RealValue v = test::RandomBits(rng, kind);
    const DecodedReal d = Decode(v);
    // Zeros still run; infinities and NaNs are skipped here, covered by the fixed cases above.
    if (d.cls != RealClass::Finite) continue;
    std::string expected;
    if (kind == RealKind::Binary128) {
      const test::DecimalExpansion e = test::ExpandExactly(v);
      std::string digits = e.digits;
      // A value below 1 gets leading zeros after the point: digits "5" with exponent -1 gives
      // "0.05".
      if (e.exponent <= 0) {
        expected = "0." + std::string(static_cast<std::size_t>(-e.exponent), '0') + digits;
      } else if (static_cast<std::size_t>(e.exponent) >= digits.size()) {
        // The digits are all in the integer part: "118" with exponent 5 gives "11800".
        expected = digits + std::string(static_cast<std::size_t>(e.exponent) - digits.size(), '0');
      } else {
        // The point falls inside the digits: "25" with exponent 1 gives "2.5".
        expected = digits.substr(0, static_cast<std::size_t>(e.exponent)) + "." +
                   digits.substr(static_cast<std::size_t>(e.exponent));
      }
      if (e.negative) expected = "-" + expected;
    } else {
      // A float widens to double exactly, so printing the double prints the binary32 value.
      const double x = kind == RealKind::Binary32
                           ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(v.bits.lo)))
                           : std::bit_cast<double>(v.bits.lo);
      // The exact value of a binary32 or binary64 has at most 1074 digits after the point, so 1100
      // places show all of it, ending in zeros.
      std::snprintf(buf.data(), buf.size(), "%.1100f", x);
      expected = buf.data();
      while (expected.back() == '0') expected.pop_back();
      // After the trailing zeros go, a bare point is dropped too: "-0.000…" becomes "-0.", then
      // "-0", matching the fixed case.
      if (expected.back() == '.') expected.pop_back();
    }
    ASSERT_EQ(ExactDecimal(v), expected) << BitsText(v);
  }
}

}  // namespace
}  // namespace qmr::tools
