#pragma once
// Signals that arrive where they cannot be handled: a fault signal sent with
// kill rather than raised by the processor, the parking signal sent by
// another process. They are handed to whoever ends the run for signals sent
// from outside, so that they end it like any other ending signal.
#include <signal.h>

namespace qmr::platform {

// Called in signal context with the signal's number; does not return when
// it ends the run, and may return once it has passed the signal on.
using SignalForwarder = void (*)(int signal);

// Sets the forwarder (nullptr: none). The console-control setup sets it.
void SetSignalForwarder(SignalForwarder forwarder);

// True when the signal was sent by a process (kill, sigqueue, tgkill, raise)
// rather than raised by the kernel for a fault: only the kernel gives a
// positive code.
inline bool SentByAProcess(const siginfo_t* info) { return info == nullptr || info->si_code <= 0; }

// Hands `signal` to the forwarder; without one, ends the process by the
// signal's default action. Async-signal-safe.
void ForwardSignalFromOutside(int signal);

}  // namespace qmr::platform
