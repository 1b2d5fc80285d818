#pragma once
// Where run-time messages go: the standard error stream (file descriptor 2)
// and an optional log file.
#include <cstddef>

namespace qmr::platform {

// Reopens the standard error stream, in append mode, on the named file
// (created if absent). Returns 0, or the errno of a failed open, in which
// case the stream stays where it was.
int RedirectStandardError(const char* path);

// Writes bytes to the standard error stream with one write call (more only
// when the system takes them in parts). Failures are dropped: there is
// nowhere left to report them.
void WriteStandardError(const char* data, std::size_t size);

// Appends bytes to the named file, creating it if absent. Returns 0 or errno.
int AppendToFile(const char* path, const char* data, std::size_t size);

}  // namespace qmr::platform
