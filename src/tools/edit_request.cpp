#include "tools/edit_request.h"

namespace qmr::tools {

std::string AnswerEditRequest(std::span<const std::string_view>) {
  return "error: E requests are not available yet";
}

}  // namespace qmr::tools
