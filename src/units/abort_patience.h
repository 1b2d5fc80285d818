#pragma once
// The patience of the abort paths with the locks other threads hold.
#include <chrono>

namespace qmr {

// How long an abort path waits for a lock another thread holds (the unit
// lock, the process end) before it ends the run without it: long enough for
// any write to a disk file to finish. Only a write to a pipe, FIFO or
// terminal that nobody drains (a stalled reader, a terminal stopped with
// Ctrl+S) keeps a lock longer, and such a write may never finish.
// One abort path shares one such deadline among all its waits.
inline constexpr std::chrono::milliseconds kAbortPatience{2000};
using AbortDeadline = std::chrono::steady_clock::time_point;
inline AbortDeadline AbortDeadlineFromNow() { return std::chrono::steady_clock::now() + kAbortPatience; }

}  // namespace qmr
