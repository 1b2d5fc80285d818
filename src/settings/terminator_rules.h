#pragma once
// The record terminator rules of TRV_FMT_TERMINATOR and the choice they make
// for one unit.
//
// Forms (case-sensitive):
//   "LF"              default terminator LF for every formatted unit
//   "LF;3,7-9"        default LF; units 3, 7, 8, 9 get CR (the list default)
//   "CRLF;LF:1"       default CR LF; unit 1 gets LF
//   "LF:1"            no default; unit 1 gets LF, other units keep theirs
//   "1-5"             no default; units 1..5 get CR
// A list whose terminator equals the default changes nothing and is dropped
// ("CR;1" is just "CR"). Anything else ("LF;", "1,", "5-2", "lf", "1, 2", a
// 65th item, a number past 2147483647) is malformed: no rules at all, and
// `malformed` is set so that the caller can warn.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/record_type.h"

namespace qmr {

struct UnitRange {
  std::int32_t low = 0;  // 0 <= low <= high
  std::int32_t high = 0;
};

struct TerminatorRules {
  static constexpr int kMaxRanges = 64;

  std::optional<RecordType> defaultTerminator;
  // Set only together with at least one range.
  std::optional<RecordType> listTerminator;
  std::array<UnitRange, kMaxRanges> ranges{};
  int rangeCount = 0;
  bool malformed = false;
};

// An empty value means no rules (the variable unset reads the same way).
TerminatorRules ParseTerminatorRules(std::string_view value);

// The list terminator when `unitNumber` lies in one of the ranges, else the
// default terminator; nothing when neither applies.
std::optional<RecordType> SelectTerminator(const TerminatorRules& rules, std::int32_t unitNumber);

}  // namespace qmr
