#pragma once
// The process-level calls of the run time: the debugger check, the
// breakpoint and the exit.

namespace qmr::platform {

// True when a debugger (a tracer) is attached to the process now.
bool DebuggerAttached();

// Raises the breakpoint (SIGTRAP) with the signal ignored for the moment of
// raising: a debugger still stops on it, while a process that nobody debugs,
// or whose tracer only passes signals on (strace), goes on as if nothing had
// been raised. The signal's previous disposition is put back afterwards.
void RaiseBreakpoint();

// Ends the process at once with `status`: no exit handlers, no flushing of
// the standard streams (the run time writes with plain system calls).
[[noreturn]] void EndProcess(int status);

// Ends the process by the default action of `signal` (a terminating one), so
// that its parent sees it terminated by that signal. Callable from any
// thread, also with the signal blocked or caught; when the default action
// does not end the process, it ends with status 128 + `signal`, as a shell
// would show it.
[[noreturn]] void EndProcessBySignal(int signal);

// Runs `work` in a copy of the process made by a bare fork (no fork
// handlers: nothing in the copy waits for a lock another thread held at the
// moment of the copy unless `work` itself takes one) and waits for it, at
// most `patience`. Returns true when `work` returned in the copy; false when
// the copy could not be made, died, or was still running at the deadline
// (it is then killed). Allocates nothing and takes no lock in the caller,
// so it can run in a signal handler; `work` is the part that may not be safe
// there (the copy holds whatever locks the caller's thread held).
bool RunInProcessCopy(void (*work)(), int patienceMilliseconds);

}  // namespace qmr::platform
