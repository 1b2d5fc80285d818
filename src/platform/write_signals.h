#pragma once
// The two signals a failed write brings: SIGXFSZ (a write past the
// file-size limit) and SIGPIPE (a write into a pipe nobody reads).

namespace qmr::platform {

// The kernel's signal for this process's own write is dropped: the write
// then fails with its error (EFBIG, EPIPE) for the caller to report, instead
// of ending the process. The same signals sent by another process
// (kill -PIPE, kill -XFSZ) are no failed write of ours; they go to
// ForwardSignalFromOutside (signal_forwarding.h) and end the run like any
// other ending signal. A disposition inherited as "ignore" stays: such a
// process wanted neither. Call it once the forwarder is set.
void HandleWriteSignals();

}  // namespace qmr::platform
