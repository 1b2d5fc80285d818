#include "tools/request_stream.h"

#include <string>

#include "platform/file_system.h"

namespace qmr::tools {
namespace {

// A pipe holds 64 KiB; one read takes all of it.
constexpr std::size_t kReadSize = 1 << 16;
// Answers are written at the latest when this much has gathered.
constexpr std::size_t kWriteSize = 1 << 16;

}  // namespace

bool WriteAll(int out, std::string_view bytes) {
  while (!bytes.empty()) {
    const platform::WriteOutcome w = platform::WriteOnce(out, bytes.data(), bytes.size());
    if (w.error != 0 || w.written == 0) return false;
    bytes.remove_prefix(w.written);
  }
  return true;
}

StreamOutcome AnswerRequestStream(int in, int out, RequestAnswerer& answerer) {
  StreamOutcome outcome;
  std::string input;    // unanswered bytes: a part of a line at most, between reads
  std::string answers;  // not yet written
  answers.reserve(kWriteSize + 4096);
  const auto flush = [&] {
    if (!outcome.writeFailed && !WriteAll(out, answers)) outcome.writeFailed = true;
    answers.clear();
  };
  for (;;) {
    // Nothing more is waiting to be answered: what has been answered goes out
    // before the read, which may wait for the partner.
    flush();
    if (outcome.writeFailed) return outcome;
    const std::size_t kept = input.size();
    input.resize(kept + kReadSize);
    const platform::ReadOutcome r = platform::ReadOnce(in, input.data() + kept, kReadSize);
    input.resize(kept + r.read);
    if (r.error != 0) outcome.anyError = true;  // an input that cannot be read ends like the end of it
    if (r.read == 0) break;

    std::size_t lineStart = 0;
    for (std::size_t end; (end = input.find('\n', lineStart)) != std::string::npos; lineStart = end + 1) {
      outcome.anyError =
          answerer.Answer(std::string_view(input).substr(lineStart, end - lineStart), &answers) ||
          outcome.anyError;
      if (answers.size() >= kWriteSize) flush();
    }
    input.erase(0, lineStart);
  }
  if (!input.empty()) outcome.anyError = answerer.Answer(input, &answers) || outcome.anyError;
  flush();
  return outcome;
}

}  // namespace qmr::tools
