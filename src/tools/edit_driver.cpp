#include "tools/edit_driver.h"

#include <span>
#include <vector>

#include "tools/digit_request.h"
#include "tools/edit_request.h"
#include "tools/request_fields.h"

namespace qmr::tools {

std::string AnswerRequestLine(std::string_view line) {
  const std::vector<std::string_view> words = SplitFields(line);
  if (words.empty()) return "error: empty request";
  const std::span<const std::string_view> rest = std::span(words).subspan(1);
  if (words[0] == "D") return AnswerDigitRequest(rest);
  if (words[0] == "E") return AnswerEditRequest(rest);
  return "error: unknown request " + Quoted(words[0]) + " (want D or E)";
}

}  // namespace qmr::tools
