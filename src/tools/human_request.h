#pragma once
// The human form of a qmr-edit request: an edit descriptor as written in
// format text and a value as people write it (descriptor_text.h,
// value_text.h). The answer is the field between quotes, followed by a note
// when reading the value overflowed or underflowed:
//   ES15.6 0.1      ->  "   1.000000E-01"
//   E12.3 1e400     ->  " Infinity   "  overflow: beyond the largest binary64, rounded to Infinity
// With `verbose` two more lines follow, the value's exact decimal expansion
// and its bit pattern, so that a reader sees why the field rounds as it does:
//     value 0.1000000000000000055511151231257827021181583404541015625
//     bits  #3FB999999999999A (binary64)
#include <string>
#include <string_view>

#include "numeric/real_value.h"

namespace qmr::tools {

struct HumanSettings {
  RealKind kind = RealKind::Binary64;  // for values without a kind suffix
  bool verbose = false;
};

// The answer without its final line end, or a line beginning "error: ".
std::string AnswerHumanRequest(std::string_view descriptor, std::string_view value,
                               const HumanSettings& settings);

}  // namespace qmr::tools
