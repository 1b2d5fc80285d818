// Feeds arbitrary text to qmr-edit's request reader as one line, in both the
// default and the verbose, binary128 setting. A comment or blank line gets no
// answer and every other line at least one; the verbose lines follow a field
// and appear only under -v; nothing crashes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/edit_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A line never holds its own line end; keep inputs to what a reader of
  // lines can hand over.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find('\n') != std::string_view::npos) return 0;
  qmr::tools::HumanSettings verbose;
  verbose.verbose = true;
  verbose.kind = qmr::RealKind::Binary128;
  std::string_view body = text;
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  const std::size_t first = body.find_first_not_of(" \t");
  const bool comment = first == std::string_view::npos || body[first] == '#';
  for (const qmr::tools::HumanSettings& settings : {qmr::tools::HumanSettings{}, verbose}) {
    const std::string answer = qmr::tools::AnswerRequestLine(text, settings);
    // A comment or a blank line has no answer; any other line has at least one.
    if (answer.empty() != comment) std::abort();
    // The lines of -v follow a field, and only under -v.
    std::string_view previous;
    for (std::size_t start = 0; start < answer.size();) {
      const std::size_t end = std::min(answer.find('\n', start), answer.size());
      const std::string_view line = std::string_view(answer).substr(start, end - start);
      const bool verboseLine = line.starts_with("    value ") || line.starts_with("    bits  ");
      if (verboseLine && (!settings.verbose || previous.empty() || previous.starts_with("error: ")))
        std::abort();
      if (!verboseLine && line.starts_with(" ")) std::abort();
      previous = line;
      start = end + 1;
    }
  }
  return 0;
}
