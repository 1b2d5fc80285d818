#pragma once
// The process-level calls of the run time: the debugger check, the
// breakpoint, the signals that must not end the process, and the exit.

namespace qmr::platform {

// True when a debugger (a tracer) is attached to the process now.
bool DebuggerAttached();

// Stops in the attached debugger (SIGTRAP). Without a debugger the signal
// would end the process, so callers check DebuggerAttached first.
void RaiseBreakpoint();

// A write past the file-size limit or into a closed pipe then fails with its
// error (EFBIG, EPIPE) for the caller to report, instead of ending the
// process with a signal.
void IgnoreFileSizeAndPipeSignals();

// Ends the process at once with `status`: no exit handlers, no flushing of
// the standard streams (the run time writes with plain system calls).
[[noreturn]] void EndProcess(int status);

}  // namespace qmr::platform
