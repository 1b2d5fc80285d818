// Feeds arbitrary text to qmr-edit's request reader as one line, in both the
// default and the verbose, binary128 setting. Every line must get exactly one
// answer: a quoted field (with at most a note and, when verbose, two more
// lines) or an error, and never a crash.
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
  for (const qmr::tools::HumanSettings& settings : {qmr::tools::HumanSettings{}, verbose}) {
    const std::string answer = qmr::tools::AnswerRequestLine(text, settings);
    if (answer.empty()) std::abort();
    std::size_t lines = 1;
    for (char c : answer) lines += c == '\n' ? 1 : 0;
    const bool error = qmr::tools::IsErrorAnswer(answer);
    if (error && lines != 1) std::abort();
    if (!error && lines > (settings.verbose ? 3u : 1u)) std::abort();
  }
  return 0;
}
