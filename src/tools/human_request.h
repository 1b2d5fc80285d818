#pragma once
// The human form of a qmr-edit request: an edit descriptor as written in
// format text and values as people write them (descriptor_text.h,
// value_text.h). Each value is answered with its field between quotes,
// followed by notes where reading the value overflowed or underflowed, or
// where the field differs from exact arithmetic or surprises by the editor's
// own rules (field_notes.h):
//   ES15.6 0.1      ->  "   1.000000E-01"
//   E12.3 1e400     ->  " Infinity   "  overflow: beyond the largest binary64, rounded to Infinity
// With `verbose` two more lines follow, the value's exact decimal expansion
// and its bit pattern, which reads back as the same value:
//     value 0.1000000000000000055511151231257827021181583404541015625
//     bits  #3FB999999999999A (binary64)
// People type a blank after a comma ("RU, F4.0"): such words are joined
// into one descriptor.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "numeric/real_value.h"
#include "tools/descriptor_text.h"

namespace qmr::tools {

struct HumanSettings {
  RealKind kind = RealKind::Binary64;  // for values without a kind suffix
  bool kindGiven = false;              // --kind was given: a bit pattern must agree
  bool verbose = false;
};

// The last descriptor read, kept so that a stream of requests with the same
// descriptor reads it once.
struct DescriptorMemo {
  std::string text;
  std::optional<DescriptorText> descriptor;
  std::string error;
};

// Takes the answers gathered so far, and may write and clear them.
using AnswerDrain = std::function<void(std::string*)>;

// The answer to a value that found no memory.
inline constexpr std::string_view kNoMemoryAnswer = "error: no memory to answer this request";

// Appends one answer per value to `out`, each ended by a line end: `words`
// are the descriptor (perhaps split at blanks after commas) and the values.
// Returns whether any answer is an error. A descriptor that cannot be read
// answers every value with its error, and says so when the words look like
// a value and a descriptor in the wrong order. A value whose answer finds no
// memory is answered kNoMemoryAnswer. `drain`, when given, is called with
// `out` after each answer.
bool AppendHumanAnswers(std::span<const std::string_view> words, const HumanSettings& settings,
                        DescriptorMemo* memo, std::string* out, const AnswerDrain* drain = nullptr);

// The answer to one descriptor and one value, without its final line end, or
// a line beginning "error: ".
std::string AnswerHumanRequest(std::string_view descriptor, std::string_view value,
                               const HumanSettings& settings);

}  // namespace qmr::tools
