#pragma once
// qmr-edit's standard input: requests in, answers out, in large reads and
// writes. The answers so far are written before every read, so a partner
// that writes one request and waits for its answer gets it, while a stream of
// requests takes one write per read instead of one per answer.
//
// A request line is held whole only up to kMaxRequestLine bytes (its line end
// not counted): a longer one is read past, never kept, and answered with one
// "error: " line, so that memory stays bounded whatever the input and the
// requests after it are answered.
#include <cstddef>
#include <string_view>

#include "tools/edit_driver.h"

namespace qmr::tools {

inline constexpr std::size_t kMaxRequestLine = std::size_t{1} << 20;

struct StreamOutcome {
  bool anyError = false;  // some answer was an error, or the input could not be read
  int writeError = 0;  // errno of the write that failed (EIO for one that wrote nothing); 0 when all went out
  bool WriteFailed() const { return writeError != 0; }
};

// Answers every line read from `in` (the last one may lack its line end) on
// `out`, until the end of the input or a failed write. May throw
// std::bad_alloc only where no answer can be given for want of memory.
StreamOutcome AnswerRequestStream(int in, int out, RequestAnswerer& answerer);

// The answer to a line longer than kMaxRequestLine, without its line end;
// `start` is the line's first bytes, shown to say which line it was.
std::string TooLongAnswer(std::string_view start);

// Writes all of `bytes`; returns 0, or the errno of the failed write (EIO
// for a write that wrote nothing without an error).
int WriteAll(int out, std::string_view bytes);

}  // namespace qmr::tools
