/*
 * Checks ParseTerminatorRules, which reads the terminator variable's text into an optional default
 * terminator, an optional list terminator and up to 64 unit ranges, and SelectTerminator, which
 * picks one unit's terminator from those rules. As the cases show, the text is a word, a list of
 * units and ranges, or both joined by ";" and ":", and the words CR, LF and CRLF count in upper
 * case only. Any malformed text yields rules holding the malformed flag and nothing else, so
 * selection then gives no terminator for any unit.
 */
#include "settings/terminator_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qmr {
namespace {

constexpr auto kCr = RecordType::StreamCr;
constexpr auto kLf = RecordType::StreamLf;
constexpr auto kCrLf = RecordType::StreamCrLf;
using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Expected rules for one well-formed text; ranges holds each (low, high) pair in the order the
// text gives them.
struct Case {
  const char* value;
  std::optional<RecordType> defaultTerminator;
  std::optional<RecordType> listTerminator;
  Ranges ranges;
};

void ExpectRules(const TerminatorRules& got, const Case& c) {
  EXPECT_FALSE(got.malformed);
  EXPECT_EQ(got.defaultTerminator, c.defaultTerminator);
  EXPECT_EQ(got.listTerminator, c.listTerminator);
  Ranges ranges;
  // Only the first rangeCount entries of got.ranges are read, since entries past it are not part
  // of the rules.
  for (int i = 0; i < got.rangeCount; ++i) ranges.emplace_back(got.ranges[i].low, got.ranges[i].high);
  EXPECT_EQ(ranges, c.ranges);
}

TEST(TerminatorRulesTest, WellFormed) {
  const Case cases[] = {
      // No rules.
      {"", std::nullopt, std::nullopt, {}},
      // A word alone is the default for every formatted unit.
      {"CR", kCr, std::nullopt, {}},
      {"LF", kLf, std::nullopt, {}},
      {"CRLF", kCrLf, std::nullopt, {}},
      // A list without ":" gets CR.
      {"1", std::nullopt, kCr, {{1, 1}}},
      {"0", std::nullopt, kCr, {{0, 0}}},
      {"1,3-5,9", std::nullopt, kCr, {{1, 1}, {3, 5}, {9, 9}}},
      {"7-7", std::nullopt, kCr, {{7, 7}}},
      {"007-010", std::nullopt, kCr, {{7, 10}}},
      {"2147483647", std::nullopt, kCr, {{2147483647, 2147483647}}},
      // List terminator given.
      {"LF:1", std::nullopt, kLf, {{1, 1}}},
      {"CRLF:2-4,6", std::nullopt, kCrLf, {{2, 4}, {6, 6}}},
      {"CR:1", std::nullopt, kCr, {{1, 1}}},
      // Default given, list terminator defaulting to CR.
      {"LF;1", kLf, kCr, {{1, 1}}},
      {"CRLF;3-4", kCrLf, kCr, {{3, 4}}},
      // Both given.
      {"CRLF;LF:1", kCrLf, kLf, {{1, 1}}},
      {"LF;CRLF:1-2,5", kLf, kCrLf, {{1, 2}, {5, 5}}},
      // A list with the default's own terminator is dropped.
      {"CR;1-5", kCr, std::nullopt, {}},
      {"LF;LF:1", kLf, std::nullopt, {}},
      {"CRLF;CRLF:1,2", kCrLf, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ExpectRules(ParseTerminatorRules(c.value), c);
  }
}

// Each text must give a fully cleared result, not just the flag: nothing read before the error may
// stay, e.g. "LF;CR:2-1" keeps neither LF nor CR.
TEST(TerminatorRulesTest, Malformed) {
  const char* const values[] = {
      // Empty lists.
      "LF;",
      "CR;",
      "CRLF;",
      "LF:",
      "LF;CR:",
      ";",
      ":",
      // Trailing "," or "-", and other missing numbers.
      "1,",
      "1-",
      "1,2,",
      "LF:1-",
      ",1",
      "1,,2",
      "-1",
      "1--2",
      "1-2-3",
      // Reversed range.
      "5-2",
      "LF:2-1",
      // Unknown or wrongly cased words.
      "cr",
      "lf",
      "crlf",
      "Lf",
      "LFCR",
      "CR LF",
      "NL",
      "lf;1",
      "LF;lf:1",
      "XX;1",
      "CRL;1",
      "CRLFX:1",
      // Blanks and other characters in the list.
      " 1",
      "1 ",
      "1, 2",
      "1 -2",
      "+1",
      "1a",
      "0x1",
      "1.5",
      "1\t",
      // A second separator, or the separators in the wrong order.
      "LF;1;2",
      "LF:1:2",
      "CR:LF;1",
      "LF;CR;1",
      "1;LF",
      "LF:CR:1",
      // A word with both separators but no list, or no word before them.
      "LF;CR",
      ";1",
      ":1",
      "LF;:1",
      // A unit number past 32 bits.
      "2147483648",
      "1-2147483648",
      "99999999999999999999",
  };
  for (const char* value : values) {
    SCOPED_TRACE(value);
    const TerminatorRules got = ParseTerminatorRules(value);
    EXPECT_TRUE(got.malformed);
    EXPECT_FALSE(got.defaultTerminator.has_value());
    EXPECT_FALSE(got.listTerminator.has_value());
    EXPECT_EQ(got.rangeCount, 0);
    // With malformed rules, unit 1 gets no terminator, just as any other unit does.
    EXPECT_EQ(SelectTerminator(got, 1), std::nullopt);
  }
}

TEST(TerminatorRulesTest, EmbeddedNulIsMalformed) {
  // The literal is split so "\0" and "2" stay two characters instead of becoming one octal escape,
  // and the length 3 keeps the NUL inside the view.
  EXPECT_TRUE(ParseTerminatorRules(std::string_view("1\0"
                                                    "2",
                                                    3))
                  .malformed);
  EXPECT_TRUE(ParseTerminatorRules(std::string_view("LF\0", 3)).malformed);
}

// Builds count comma-separated ranges ten apart and five wide: Items(2) is "0-5,10-15", so item i
// covers i*10 to i*10+5.
std::string Items(int count) {
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? "," : "") + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 5);
  return list;
}

TEST(TerminatorRulesTest, AtMost64Items) {
  // 64 items is the limit: the last range, 630-635, is stored, unit 635 falls in it and gets the
  // list's CRLF, and 636, outside every range, gets the default LF.
  const TerminatorRules full = ParseTerminatorRules("LF;CRLF:" + Items(64));
  EXPECT_FALSE(full.malformed);
  ASSERT_EQ(full.rangeCount, 64);
  EXPECT_EQ(full.ranges[63].low, 630);
  EXPECT_EQ(full.ranges[63].high, 635);
  EXPECT_EQ(SelectTerminator(full, 635), kCrLf);
  EXPECT_EQ(SelectTerminator(full, 636), kLf);

  // One item more makes the whole text malformed, and the default LF read before the list is
  // cleared as well.
  const TerminatorRules over = ParseTerminatorRules("LF;CRLF:" + Items(65));
  EXPECT_TRUE(over.malformed);
  EXPECT_EQ(over.rangeCount, 0);
  EXPECT_FALSE(over.defaultTerminator.has_value());
  // Long items are no exception: it is their count that is limited.
  EXPECT_TRUE(ParseTerminatorRules(Items(65)).malformed);
  EXPECT_FALSE(ParseTerminatorRules(Items(64)).malformed);
}

TEST(TerminatorRulesTest, Selection) {
  struct Select {
    const char* value;
    std::int32_t unit;
    std::optional<RecordType> expected;
  };
  // A unit in a listed range gets the list terminator, any other unit, -1 included, gets the
  // default, and with neither given there is none; "LF;" shows that malformed rules give nothing
  // even for a word already read.
  const Select cases[] = {
      {"", 1, std::nullopt},
      {"", -1, std::nullopt},
      {"LF", 1, kLf},
      {"LF", -1, kLf},
      {"CRLF", 1, kCrLf},
      {"LF:1", 1, kLf},
      {"LF:1", -1, std::nullopt},
      {"LF:1", 2, std::nullopt},
      {"3-5", 2, std::nullopt},
      {"3-5", 3, kCr},
      {"3-5", 4, kCr},
      {"3-5", 5, kCr},
      {"3-5", 6, std::nullopt},
      {"LF;1,7-9", 1, kCr},
      {"LF;1,7-9", 8, kCr},
      {"LF;1,7-9", 6, kLf},
      {"LF;1,7-9", -1, kLf},
      {"CRLF;LF:0-2147483647", -1, kCrLf},
      {"CRLF;LF:0-2147483647", 0, kLf},
      {"CRLF;LF:0-2147483647", 2147483647, kLf},
      {"CR;1", 1, kCr},
      {"LF;", 1, std::nullopt},
  };
  for (const Select& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " unit " + std::to_string(c.unit));
    EXPECT_EQ(SelectTerminator(ParseTerminatorRules(c.value), c.unit), c.expected);
  }
}

}  // namespace
}  // namespace qmr
