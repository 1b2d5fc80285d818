#pragma once
// qmr-edit's line logic: one request line in, one answer line out.
//   D ...  the digits of a value (digit_request.h)
//   E ...  a value edited into a field (edit_request.h)
// Anything else, including an empty line, is answered with "error: ...", so
// the answers stay in step with the requests.
#include <string>
#include <string_view>

namespace qmr::tools {

// The answer to one request line, without its line end.
std::string AnswerRequestLine(std::string_view line);

}  // namespace qmr::tools
