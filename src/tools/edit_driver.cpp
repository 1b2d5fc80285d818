#include "tools/edit_driver.h"

#include <span>
#include <vector>

#include "tools/digit_request.h"
#include "tools/edit_request.h"
#include "tools/request_fields.h"

namespace qmr::tools {

std::string AnswerRequestLine(std::string_view line, const HumanSettings& settings) {
  const std::vector<std::string_view> words = SplitFields(line);
  if (words.empty()) return "error: empty request";
  const std::span<const std::string_view> rest = std::span(words).subspan(1);
  if (words[0] == "D") return AnswerDigitRequest(rest);
  if (words[0] == "E") return AnswerEditRequest(rest);
  if (words.size() == 2) return AnswerHumanRequest(words[0], words[1], settings);
  if (words.size() == 1) {
    return "error: expected an edit descriptor and a value (or a D or E request), got " + Quoted(words[0]);
  }
  return "error: expected an edit descriptor and a value, got " + std::to_string(words.size()) +
         " words (no blanks inside either)";
}

bool IsErrorAnswer(std::string_view answer) { return answer.starts_with("error: "); }

}  // namespace qmr::tools
