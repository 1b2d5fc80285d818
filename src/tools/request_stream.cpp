#include "tools/request_stream.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "tools/request_fields.h"

namespace qmr::tools {
namespace {

// A pipe holds 64 KiB; one read takes all of it.
constexpr std::size_t kReadSize = 1 << 16;
// Answers are written at the latest when this much has gathered.
constexpr std::size_t kWriteSize = 1 << 16;
// The bytes of a line too long to hold that its answer shows: one more than
// Quoted prints, so that the quote ends in "...".
constexpr std::size_t kTooLongShown = 41;

}  // namespace

std::string TooLongAnswer(std::string_view start) {
  return "error: a request line is at most " + std::to_string(kMaxRequestLine) +
         " bytes; this one is longer, starting " + Quoted(start.substr(0, kTooLongShown));
}

int WriteAll(int out, std::string_view bytes) {
  while (!bytes.empty()) {
    const platform::WriteOutcome w = platform::WriteOnce(out, bytes.data(), bytes.size());
    if (w.error != 0) return w.error;
    if (w.written == 0) return EIO;
    bytes.remove_prefix(w.written);
  }
  return 0;
}

StreamOutcome AnswerRequestStream(int in, int out, RequestAnswerer& answerer) {
  StreamOutcome outcome;
  // An unfinished line of at most kMaxRequestLine bytes at the start, then
  // one read. Left uninitialised, so that only the pages a long line reaches
  // are ever touched.
  const std::unique_ptr<char[]> buffer(new char[kMaxRequestLine + kReadSize]);
  char* const data = buffer.get();
  std::size_t held = 0;      // bytes of an unfinished line at the buffer's start
  bool skipping = false;     // inside a line too long to hold
  std::string tooLongStart;  // that line's first bytes, for its answer
  std::string answers;       // not yet written
  answers.reserve(kWriteSize + 4096);
  const auto flush = [&] {
    if (outcome.writeError == 0) outcome.writeError = WriteAll(out, answers);
    answers.clear();
  };
  // A line of many values is answered in parts, so that its answers never
  // gather beyond one write's worth.
  const std::function<void(std::string*)> drain = [&](std::string* gathered) {
    if (gathered->size() >= kWriteSize) flush();
  };
  const auto answer = [&](std::string_view line) {
    if (line.size() > kMaxRequestLine) {
      answers += TooLongAnswer(line);
      answers += '\n';
      outcome.anyError = true;
    } else {
      outcome.anyError = answerer.Answer(line, &answers, &drain) || outcome.anyError;
    }
    drain(&answers);
  };
  const auto answerTooLong = [&] {
    answers += TooLongAnswer(tooLongStart);
    answers += '\n';
    outcome.anyError = true;
    skipping = false;
  };

  for (;;) {
    // Nothing more is waiting to be answered: what has been answered goes out
    // before the read, which may wait for the partner.
    flush();
    if (outcome.WriteFailed()) return outcome;
    const platform::ReadOutcome r = platform::ReadOnce(in, data + held, kReadSize);
    if (r.error != 0) outcome.anyError = true;  // an input that cannot be read ends like the end of it
    if (r.read == 0) break;

    const std::size_t end = held + r.read;
    std::size_t lineStart = 0;
    // The held bytes hold no line end: the search starts after them.
    std::size_t searchFrom = held;
    if (skipping) {
      const void* lineEnd = std::memchr(data, '\n', end);
      if (lineEnd == nullptr) continue;  // held stays 0: the long line is dropped as it comes
      answerTooLong();
      lineStart = searchFrom = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - data) + 1;
    }
    while (const void* found = std::memchr(data + searchFrom, '\n', end - searchFrom)) {
      const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      answer(std::string_view(data + lineStart, lineEnd - lineStart));
      lineStart = searchFrom = lineEnd + 1;
    }
    held = end - lineStart;
    if (held > kMaxRequestLine) {
      tooLongStart.assign(data + lineStart, kTooLongShown);
      skipping = true;
      held = 0;
    } else if (lineStart != 0 && held != 0) {
      std::memmove(data, data + lineStart, held);
    }
  }
  if (skipping) {
    answerTooLong();
  } else if (held != 0) {
    answer(std::string_view(data, held));
  }
  flush();
  return outcome;
}

}  // namespace qmr::tools
