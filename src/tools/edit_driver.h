#pragma once
// qmr-edit's line logic: one request line in, one answer out.
//   D ...  the digits of a value (digit_request.h)
//   E ...  a value edited into a field (edit_request.h)
//   <descriptor> <value>  the human form (human_request.h), e.g. "ES15.6 0.1"
// A line whose first word is D or E is a machine request; any other line of
// two words is a human one. Anything else, including an empty line, is
// answered with "error: ...", so the answers stay in step with the requests.
// Every answer is one line, except that a verbose human answer adds two.
#include <string>
#include <string_view>

#include "tools/human_request.h"

namespace qmr::tools {

// The answer to one request line, without its final line end.
std::string AnswerRequestLine(std::string_view line, const HumanSettings& settings = {});

// Whether an answer reports an error.
bool IsErrorAnswer(std::string_view answer);

}  // namespace qmr::tools
