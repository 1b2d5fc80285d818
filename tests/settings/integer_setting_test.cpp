/*
 * Checks ParseIntegerSetting, which turns an environment text into an IntegerSetting whose state
 * is Absent, Value or Invalid, and the three filters that take that result and apply one setting's
 * range each. The parser accepts an optional sign and decimal digits with blanks anywhere, so "1 0
 * 2 4" reads as 1024, and it reads empty or sign-only text as 0. It rejects tabs, other characters
 * and anything outside 32 bits, and a random sweep checks that edge. Each filter turns 0 into
 * Absent and keeps Invalid as Invalid, so the tests feed every filter the parser's own output.
 */
#include "settings/integer_setting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <random>
#include <string>

#include "common/sweep.h"

namespace qmr {
namespace {

using State = IntegerSetting::State;

// One row of a table test: the text given to the parser, with the state and value expected from
// it.
struct Case {
  const char* label;
  const char* text;  // nullptr: variable not set
  State state;
  std::int32_t value;
};

void ExpectSetting(const IntegerSetting& got, State state, std::int32_t value) {
  EXPECT_EQ(got.state, state);
  // The value of an Absent or Invalid result is never checked, so those rows carry 0 that means
  // nothing.
  if (state == State::Value) {
    EXPECT_EQ(got.value, value);
  }
}

// Empty text differs from a missing variable: nullptr gives Absent, while "" and blanks alone give
// the value 0.
TEST(IntegerSettingTest, Syntax) {
  const Case cases[] = {
      {"absent", nullptr, State::Absent, 0},
      {"empty reads as 0", "", State::Value, 0},
      {"blanks only read as 0", "   ", State::Value, 0},
      {"plain", "42", State::Value, 42},
      {"leading blanks", "   42", State::Value, 42},
      {"trailing blanks", "42   ", State::Value, 42},
      {"blanks among digits", "1 0 2 4", State::Value, 1024},
      {"blanks after sign", "-  7", State::Value, -7},
      {"plus sign", "+15", State::Value, 15},
      {"minus sign", "-15", State::Value, -15},
      {"sign only", "-", State::Value, 0},
      {"sign and blanks", " +  ", State::Value, 0},
      {"leading zeros", "000123", State::Value, 123},
      {"minus zero", "-0", State::Value, 0},
      {"largest", "2147483647", State::Value, 2147483647},
      {"largest with blanks", "2 147 483 647", State::Value, 2147483647},
      {"past largest", "2147483648", State::Invalid, 0},
      {"smallest", "-2147483648", State::Value, INT32_MIN},
      {"past smallest", "-2147483649", State::Invalid, 0},
      {"many leading zeros", "00000000000000000000000000000001", State::Value, 1},
      {"far past the range", "99999999999999999999999999", State::Invalid, 0},
      {"tab before", "\t1", State::Invalid, 0},
      {"tab among digits", "1\t2", State::Invalid, 0},
      {"tab after", "12\t", State::Invalid, 0},
      {"letters", "abc", State::Invalid, 0},
      {"trailing letter", "12k", State::Invalid, 0},
      {"two signs", "+-1", State::Invalid, 0},
      {"sign after digits", "1-", State::Invalid, 0},
      {"sign after blank digit", "1 -2", State::Invalid, 0},
      {"decimal point", "1.5", State::Invalid, 0},
      {"hex", "0x10", State::Invalid, 0},
      {"newline", "1\n", State::Invalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectSetting(ParseIntegerSetting(c.text), c.state, c.value);
  }
}

// Every 64-bit value printed with sprintf, optionally with blanks spread among
// its digits, parses to itself inside the 32-bit range and is malformed outside.
TEST(IntegerSettingTest, PrintedNumbersSweep) {
  // A fixed seed makes the sweep draw the same texts on every run, so a failure repeats.
  std::mt19937_64 rng(20261214);
  const std::uint64_t count = test::SweepCount(200000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const int bits = static_cast<int>(rng() % 40);
    // bits is 0 to 39, and the shift keeps the top bits + 1 bits of a 64-bit draw: bits 0 gives 0
    // or 1, bits 39 up to 2^40 - 1. Draws with bits up to 30 always fit 32 bits, larger ones
    // mostly do not, so both branches below are reached.
    std::int64_t v = static_cast<std::int64_t>(rng() >> (63 - bits));
    if (rng() & 1) v = -v;
    char printed[32];
    std::snprintf(printed, sizeof printed, "%lld", static_cast<long long>(v));
    // Zero to two leading blanks, then a blank after any character with a chance of 1 in 4, which
    // also puts blanks after the sign and after the last digit.
    std::string text(rng() % 3, ' ');
    for (const char* p = printed; *p != '\0'; ++p) {
      text += *p;
      if (rng() % 4 == 0) text += ' ';
    }
    const IntegerSetting got = ParseIntegerSetting(text.c_str());
    // The expected state comes from comparing the 64-bit value with the 32-bit limits; ASSERT
    // stops at the first wrong text and prints it in quotes.
    if (v >= INT32_MIN && v <= INT32_MAX) {
      ASSERT_EQ(got.state, State::Value) << '"' << text << '"';
      ASSERT_EQ(got.value, v) << '"' << text << '"';
    } else {
      ASSERT_EQ(got.state, State::Invalid) << '"' << text << '"';
    }
  }
}

TEST(IntegerSettingTest, RecordLength) {
  // 0 and empty text both become Absent, since the parser reads empty text as 0; any positive
  // length up to 2147483647 is kept, and a negative one is Invalid.
  const Case cases[] = {
      {"absent", nullptr, State::Absent, 0},
      {"0 means default", "0", State::Absent, 0},
      {"empty means default", "", State::Absent, 0},
      {"1", "1", State::Value, 1},
      {"200", "200", State::Value, 200},
      {"largest", "2147483647", State::Value, 2147483647},
      {"negative", "-1", State::Invalid, 0},
      {"malformed", "abc", State::Invalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectSetting(RecordLengthSetting(ParseIntegerSetting(c.text)), c.state, c.value);
  }
}

TEST(IntegerSettingTest, BlockSize) {
  // Positive sizes are rounded up to a multiple of 512, e.g. 513 becomes 1024; 2147466753, 511
  // below the limit 2147467264, rounds up to it, while one above the limit is Invalid.
  const Case cases[] = {
      {"absent", nullptr, State::Absent, 0},
      {"0 means default", "0", State::Absent, 0},
      {"1 raised to 512", "1", State::Value, 512},
      {"511 raised", "511", State::Value, 512},
      {"512 kept", "512", State::Value, 512},
      {"513 raised to 1024", "513", State::Value, 1024},
      {"8192 kept", "8192", State::Value, 8192},
      {"just above a step below the limit", "2147466753", State::Value, 2147467264},
      {"the limit", "2147467264", State::Value, 2147467264},
      {"past the limit", "2147467265", State::Invalid, 0},
      {"largest 32-bit", "2147483647", State::Invalid, 0},
      {"negative", "-1", State::Invalid, 0},
      {"malformed", "8k", State::Invalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectSetting(BlockSizeSetting(ParseIntegerSetting(c.text)), c.state, c.value);
  }
}

TEST(IntegerSettingTest, BlockSizeIsTheNextMultipleOf512) {
  // Every input from 1 to 4096 must give a multiple of 512 that is not smaller than it and less
  // than 512 above it, e.g. 1 gives 512 and 4096 stays.
  for (std::int32_t v = 1; v <= 4096; ++v) {
    const IntegerSetting got = BlockSizeSetting(IntegerSetting{State::Value, v});
    ASSERT_EQ(got.state, State::Value) << v;
    ASSERT_EQ(got.value % 512, 0) << v;
    ASSERT_GE(got.value, v) << v;
    ASSERT_LT(got.value - v, 512) << v;
  }
}

TEST(IntegerSettingTest, BufferCount) {
  // Only 1 to 127 are kept; 0 is Absent, and 128 or more, like any negative count, is Invalid.
  const Case cases[] = {
      {"absent", nullptr, State::Absent, 0}, {"0 means default", "0", State::Absent, 0},
      {"1", "1", State::Value, 1},           {"127", "127", State::Value, 127},
      {"128", "128", State::Invalid, 0},     {"large", "100000", State::Invalid, 0},
      {"negative", "-1", State::Invalid, 0}, {"malformed", "one", State::Invalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectSetting(BufferCountSetting(ParseIntegerSetting(c.text)), c.state, c.value);
  }
}

}  // namespace
}  // namespace qmr
