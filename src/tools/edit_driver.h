#pragma once
// qmr-edit's line logic: one request line in, its answers out.
//   D ...  the digits of a value (digit_request.h)
//   E ...  a value edited into a field (edit_request.h)
//   <descriptor> <value>...  the human form (human_request.h), e.g. "ES15.6 0.1 0.2",
//                             one answer per value
// A line whose first word is D or E is a machine request; any other line is
// a human one. A blank line, or one whose first non-blank character is "#",
// is a comment: it has no answer. Anything else that cannot be read is
// answered with "error: ...", so the answers stay in step with the requests.
// A verbose human answer adds two lines to its field.
#include <string>
#include <string_view>

#include "tools/human_request.h"

namespace qmr::tools {

class RequestAnswerer {
 public:
  explicit RequestAnswerer(const HumanSettings& settings) : settings_(settings) {}

  // Appends the answers to one request line (without its line end) to `out`,
  // each ended by a line end. Returns whether any of them is an error.
  // `drain`, when given, is called with `out` after each value's answer, so
  // that a line of many values can hand its answers on as they come. A
  // request that finds no memory is answered with an error.
  bool Answer(std::string_view line, std::string* out, const AnswerDrain* drain = nullptr);

 private:
  bool AnswerWords(std::string_view line, std::string* out, const AnswerDrain* drain);

  HumanSettings settings_;
  DescriptorMemo memo_;
};

// The answers to one request line, without the final line end.
std::string AnswerRequestLine(std::string_view line, const HumanSettings& settings = {});

// Whether an answer reports an error.
bool IsErrorAnswer(std::string_view answer);

}  // namespace qmr::tools
