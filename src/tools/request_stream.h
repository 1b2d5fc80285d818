#pragma once
// qmr-edit's standard input: requests in, answers out, in large reads and
// writes. The answers so far are written before every read, so a partner
// that writes one request and waits for its answer gets it, while a stream of
// requests takes one write per read instead of one per answer.
#include "tools/edit_driver.h"

namespace qmr::tools {

struct StreamOutcome {
  bool anyError = false;     // some answer was an error
  bool writeFailed = false;  // the answers could not all be written
};

// Answers every line read from `in` (the last one may lack its line end) on
// `out`, until the end of the input or a failed write.
StreamOutcome AnswerRequestStream(int in, int out, RequestAnswerer& answerer);

// Writes all of `bytes`; false when a write fails.
bool WriteAll(int out, std::string_view bytes);

}  // namespace qmr::tools
