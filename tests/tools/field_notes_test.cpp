// The notes after a field: each appears exactly when the field's digits
// differ from the exact value rounded at the field's last digit, which glibc's
// printf computes (it rounds binary64 exactly, to nearest even), and the width
// a field of asterisks names is the narrowest that fits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "common/sweep.h"
#include "tools/human_request.h"

namespace qmr::tools {
namespace {

struct Answer {
  std::string field;
  std::string notes;
};

Answer Ask(const std::string& descriptor, const std::string& value) {
  const std::string text = AnswerHumanRequest(descriptor, value, {});
  const std::size_t close = text.find('"', 1);
  if (text.empty() || text[0] != '"' || close == std::string::npos) return {"", text};
  return {text.substr(1, close - 1), text.substr(close + 1)};
}

// The digits of a number's text, without its point, sign, exponent or leading zeros.
std::string DigitsOf(const std::string& number) {
  std::string digits;
  for (char c : number) {
    if (c == 'E' || c == 'e' || c == 'D') break;
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
  }
  return digits;
}

// The text after `marker` in `notes`, up to the end.
std::string NoteValue(const std::string& notes, const std::string& marker) {
  const std::size_t at = notes.find(marker);
  return at == std::string::npos ? "" : notes.substr(at + marker.size());
}

TEST(FieldNotes, EachReasonWithItsExample) {
  const struct {
    const char* descriptor;
    const char* value;
    const char* field;
    const char* notes;
  } cases[] = {
      {"EN12.3", "22.6515", "  22.652E+00",
       "  EN's second rounding changed the digits; exactly rounded: 22.651E+00"},
      {"EN12.3", "22.6525", "  22.653E+00",  // stored below the tie, but the first rounding makes a tie
       "  EN's second rounding changed the digits; exactly rounded: 22.652E+00"},
      {"EN12.3", "-12345", " -12.345E+03", ""},
      {"EN12.1", "99.94999", "   100.0E+00",  // the second rounding carried into a third digit
       "  EN's second rounding changed the digits; exactly rounded: 99.9E+00"},
      {"2P,F10.3", "0.922325", "    92.233",
       "  the scale factor, applied in binary arithmetic, changed the digits; exactly rounded: 92.232"},
      {"F10.3", "92.2325", "    92.233", ""},
      {"F45.40", "0.1", "   0.1000000000000000055511151231257827021000",
       "  digits after the 37th shown as zeros (-v shows the exact digits)"},
      {"F45.40", "0.5", "   0.5000000000000000000000000000000000000000", ""},  // exact: no note
      {"F8.2", "123456.7", "********", "  too narrow: the value needs a width of 9"},
      {"F3.1", "-0.5", "-.5", ""},
      {"F2.1", "-0.5", "**", "  too narrow: the value needs a width of 3"},
      {"E9.3E1", "1e20", "*********",
       "  too narrow at any width: the exponent (or the scale factor) does not suit the descriptor"},
  };
  for (const auto& c : cases) {
    const Answer a = Ask(c.descriptor, c.value);
    EXPECT_EQ(a.field, c.field) << c.descriptor << ' ' << c.value;
    EXPECT_EQ(a.notes, c.notes) << c.descriptor << ' ' << c.value;
  }
  // Under -v the digits past the 37th are given exactly rounded.
  HumanSettings verbose;
  verbose.verbose = true;
  const std::string v = AnswerHumanRequest("F45.40", "0.1", verbose);
  EXPECT_NE(v.find("  digits after the 37th shown as zeros; exactly rounded: "
                   "0.1000000000000000055511151231257827021182\n"),
            std::string::npos)
      << v;
}

// Rounding up or down away from zero takes place only when something nonzero
// is cut off: a whole value's zeros past the field's last digit are nothing.
TEST(FieldNotes, DirectedRoundingOfWholeValues) {
  const struct {
    const char* descriptor;
    const char* value;
    const char* field;
    const char* notes;
  } cases[] = {
      {"RU,EN12.2", "1230", "    1.23E+03", ""},
      {"RD,EN12.2", "-1230", "   -1.23E+03", ""},
      {"RU,EN12.1", "1230", "     1.2E+03",  // 1.23 halved up to 1.2; 1230 rounded up is 1300
       "  EN's second rounding changed the digits; exactly rounded: 1.3E+03"},
      {"RU,-2P,F10.1", "1200", "      12.0", ""},
      {"RD,-2P,F10.1", "-1250", "     -12.5", ""},
      {"RU,ES50.39", "1e45_16", "     1.000000000000000000000000000000000000000E+45", ""},
  };
  for (const auto& c : cases) {
    const Answer a = Ask(c.descriptor, c.value);
    EXPECT_EQ(a.field, c.field) << c.descriptor << ' ' << c.value;
    EXPECT_EQ(a.notes, c.notes) << c.descriptor << ' ' << c.value;
  }
}

// Exact rounding that carries past the field's first digit is written in the
// field's shape with one more digit, its sign kept.
TEST(FieldNotes, ACarryPastTheFirstDigit) {
  const struct {
    const char* descriptor;
    const char* value;
    const char* field;
    const char* notes;
  } cases[] = {
      {"RD,EN12.0", "-9.4", "     -9.E+00",
       "  EN's second rounding changed the digits; exactly rounded: -10.E+00"},
      {"RU,EN12.0", "9.4", "      9.E+00",
       "  EN's second rounding changed the digits; exactly rounded: 10.E+00"},
      // 9.9 / 10 is 0.99 in binary, but 9.9 is stored a little above 9.9.
      {"RU,-1P,F3.2", "9.9", ".99",
       "  the scale factor, applied in binary arithmetic, changed the digits; exactly rounded: 1.00"},
      {"RU,-1P,F4.2", "9.9", "0.99",
       "  the scale factor, applied in binary arithmetic, changed the digits; exactly rounded: 1.00"},
  };
  for (const auto& c : cases) {
    const Answer a = Ask(c.descriptor, c.value);
    EXPECT_EQ(a.field, c.field) << c.descriptor << ' ' << c.value;
    EXPECT_EQ(a.notes, c.notes) << c.descriptor << ' ' << c.value;
  }
}

// A random value with a few decimals, so that ties and near-ties come up.
double ShortDecimal(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> places(1, 7);
  std::uniform_real_distribution<double> magnitude(-5000, 5000);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places(rng), magnitude(rng));
  return std::strtod(text, nullptr);
}

TEST(FieldNotes, EngineeringNotesAgreeWithExactRounding) {
  std::mt19937_64 rng(21);
  const auto count = static_cast<int>(test::SweepCount(20000));
  int noted = 0;
  for (int i = 0; i < count; ++i) {
    const double x = ShortDecimal(rng);
    if (x == 0) continue;
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", x);
    // Values below 10^4 have exponents up to 3: their last digit stays after the point.
    const int d = 3 + static_cast<int>(rng() % 4);
    const std::string descriptor = "EN" + std::to_string(d + 12) + "." + std::to_string(d);
    const Answer a = Ask(descriptor, value);
    // The field's last digit stands at 10^(exponent - d).
    const int exponent = std::stoi(a.field.substr(a.field.find('E') + 1));
    const int places = d - exponent;
    ASSERT_GE(places, 0) << value;
    char exact[80];
    std::snprintf(exact, sizeof exact, "%.*f", places, x);
    const bool differs = DigitsOf(a.field) != DigitsOf(exact);
    ASSERT_EQ(!a.notes.empty(), differs) << descriptor << ' ' << value << " -> " << a.field << a.notes;
    if (differs) {
      ++noted;
      EXPECT_EQ(DigitsOf(NoteValue(a.notes, "exactly rounded: ")), DigitsOf(exact)) << value;
    }
  }
  EXPECT_GT(noted, 0);
}

TEST(FieldNotes, ScaledFixedNotesAgreeWithExactRounding) {
  std::mt19937_64 rng(22);
  const auto count = static_cast<int>(test::SweepCount(20000));
  int noted = 0;
  for (int i = 0; i < count; ++i) {
    const double x = ShortDecimal(rng);
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", x);
    const int k = 1 + static_cast<int>(rng() % 3);
    const int d = static_cast<int>(rng() % 5);
    const std::string descriptor = std::to_string(k) + "P,F20." + std::to_string(d);
    const Answer a = Ask(descriptor, value);
    // x * 10^k rounded at 10^-d is x rounded at 10^-(d+k), its point moved.
    char exact[80];
    std::snprintf(exact, sizeof exact, "%.*f", d + k, x);
    const bool differs = DigitsOf(a.field) != DigitsOf(exact);
    ASSERT_EQ(!a.notes.empty(), differs) << descriptor << ' ' << value << " -> " << a.field << a.notes;
    if (differs) {
      ++noted;
      EXPECT_EQ(DigitsOf(NoteValue(a.notes, "exactly rounded: ")), DigitsOf(exact)) << value;
    }
  }
  EXPECT_GT(noted, 0);
}

TEST(FieldNotes, LongFieldsNoteTheZerosPastTheComputedDigits) {
  std::mt19937_64 rng(23);
  const auto count = static_cast<int>(test::SweepCount(2000));
  for (int i = 0; i < count; ++i) {
    const double x = std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 60) - 53);
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", x);
    const Answer a = Ask("F70.60", value);
    char exact[100];
    std::snprintf(exact, sizeof exact, "%.60f", x);
    const bool differs = DigitsOf(a.field) != DigitsOf(exact);
    ASSERT_EQ(!a.notes.empty(), differs) << value << " -> " << a.field << a.notes;
    if (differs) {
      EXPECT_EQ(a.notes, "  digits after the 37th shown as zeros (-v shows the exact digits)");
    }
  }
}

TEST(FieldNotes, TheWidthNamedIsTheNarrowestThatFits) {
  std::mt19937_64 rng(24);
  const auto count = static_cast<int>(test::SweepCount(3000));
  const char* shapes[] = {"F", "E", "ES", "EN", "G"};
  for (int i = 0; i < count; ++i) {
    const double x = ShortDecimal(rng) * std::pow(10.0, static_cast<int>(rng() % 12) - 4);
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", x);
    const std::string shape = shapes[rng() % 5];
    const std::string d = std::to_string(rng() % 4);
    const int w = 1 + static_cast<int>(rng() % 8);
    const Answer a = Ask(shape + std::to_string(w) + "." + d, value);
    if (a.field.find('*') == std::string::npos) continue;
    const std::string named = NoteValue(a.notes, "the value needs a width of ");
    if (named.empty()) {
      // E and D with no digits after the point have no form at any width.
      EXPECT_EQ(a.notes,
                "  too narrow at any width: the exponent (or the scale factor) does not suit the descriptor");
      EXPECT_NE(Ask(shape + "200." + d, value).field.find('*'), std::string::npos) << shape << ' ' << value;
      continue;
    }
    const int needed = std::stoi(named);
    EXPECT_GT(needed, w);
    EXPECT_EQ(Ask(shape + std::to_string(needed) + "." + d, value).field.find('*'), std::string::npos);
    EXPECT_NE(Ask(shape + std::to_string(needed - 1) + "." + d, value).field.find('*'), std::string::npos);
  }
}

}  // namespace
}  // namespace qmr::tools
