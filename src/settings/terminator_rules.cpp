/*
 * Parses a terminator setting into a TerminatorRules and picks one unit's terminator from it.
 * ParseTerminatorRules first tries the whole value as a terminator word. Otherwise it splits off
 * an optional default word before ';' and an optional list word before ':', and hands the rest to
 * ReadUnitList, which fills the fixed range array. Any failure returns a fresh Malformed result,
 * so ranges already stored are discarded. SelectTerminator looks at the ranges only when a list
 * terminator was kept, and otherwise falls back to the default.
 */
#include "settings/terminator_rules.h"

#include <limits>

namespace qmr {

namespace {

struct Word {
  std::string_view text;
  RecordType type;
};
constexpr Word kWords[] = {
    {"CR", RecordType::StreamCr},
    {"LF", RecordType::StreamLf},
    {"CRLF", RecordType::StreamCrLf},
};

std::optional<RecordType> ExactWord(std::string_view text) {
  for (const Word& w : kWords) {
    // Comparison is exact and case-sensitive, so "lf" or "CRLF " matches no word.
    if (text == w.text) return w.type;
  }
  return std::nullopt;
}

// The terminator named by `text` up to its first `separator` ("LF;...").
std::optional<RecordType> WordBefore(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  return at == std::string_view::npos ? std::nullopt : ExactWord(text.substr(0, at));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at `pos`; advances past it. Fails on no digits and on a
// value that is no 32-bit unit number.
bool ReadNumber(std::string_view text, std::size_t& pos, std::int32_t& value) {
  const std::size_t start = pos;
  std::int64_t v = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    v = v * 10 + (text[pos] - '0');
    // Checked after each digit, while v is at most ten times the 32-bit maximum plus 9, so the
    // 64-bit value cannot overflow; "2147483648" fails here.
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    ++pos;
  }
  value = static_cast<std::int32_t>(v);
  // With no digits pos is unchanged and this fails, which is how an empty list or a trailing ","
  // or "-" is rejected.
  return pos > start;
}

// Items "n" or "n-m" (m >= n) separated by ","; nothing before, between or
// after them. An empty list and a trailing "," or "-" fail as a missing number.
bool ReadUnitList(std::string_view list, TerminatorRules& rules) {
  std::size_t pos = 0;
  for (;;) {
    UnitRange range;
    if (!ReadNumber(list, pos, range.low)) return false;
    range.high = range.low;
    if (pos < list.size() && list[pos] == '-') {
      ++pos;
      if (!ReadNumber(list, pos, range.high) || range.high < range.low) return false;
    }
    // A 65th item fails the whole value rather than being dropped.
    if (rules.rangeCount == TerminatorRules::kMaxRanges) return false;
    rules.ranges[static_cast<std::size_t>(rules.rangeCount++)] = range;
    if (pos == list.size()) return true;
    if (list[pos] != ',') return false;
    ++pos;
  }
}

TerminatorRules Malformed() {
  TerminatorRules rules;
  rules.malformed = true;
  return rules;
}

}  // namespace

TerminatorRules ParseTerminatorRules(std::string_view value) {
  TerminatorRules rules;
  if (value.empty()) return rules;
  if (const auto word = ExactWord(value)) {
    rules.defaultTerminator = word;
    return rules;
  }

  std::string_view rest = value;
  if (const std::size_t semicolon = value.find(';'); semicolon != std::string_view::npos) {
    rules.defaultTerminator = WordBefore(value, ';');
    if (!rules.defaultTerminator) return Malformed();
    rest = value.substr(semicolon + 1);
  }

  std::string_view list = rest;
  // Without a "word:" prefix the listed units get CR, e.g. "LF;3" gives unit 3 CR and every other
  // unit LF.
  RecordType listTerminator = RecordType::StreamCr;
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    const auto word = WordBefore(rest, ':');
    if (!word) return Malformed();
    listTerminator = *word;
    list = rest.substr(colon + 1);
  }

  if (!ReadUnitList(list, rules)) return Malformed();
  // Drops a list that names the default, as in "CR;1"; listTerminator then stays empty, so it is
  // set only together with ranges. "1-5" has no default, so its CR list is kept.
  if (rules.defaultTerminator == listTerminator) {
    rules.rangeCount = 0;
    rules.ranges = {};
  } else {
    rules.listTerminator = listTerminator;
  }
  return rules;
}

std::optional<RecordType> SelectTerminator(const TerminatorRules& rules, std::int32_t unitNumber) {
  if (rules.listTerminator) {
    for (int i = 0; i < rules.rangeCount; ++i) {
      const UnitRange& r = rules.ranges[static_cast<std::size_t>(i)];
      if (r.low <= unitNumber && unitNumber <= r.high) return rules.listTerminator;
    }
  }
  return rules.defaultTerminator;
}

}  // namespace qmr
