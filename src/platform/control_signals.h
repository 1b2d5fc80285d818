#pragma once
// The terminal's control keys, the closing of the terminal and the requests
// to end, delivered to a thread of their own.
//
// SIGINT (Ctrl+C), SIGQUIT (the terminal's quit key, Ctrl+\), SIGHUP (the
// terminal went away), SIGTERM (a request to end: kill, timeout, a
// shutdown) and every other signal whose default action ends the process
// (SIGUSR1, SIGALRM, SIGABRT, SIGSYS and SIGTRAP sent with kill, the
// real-time signals, ...) are blocked in the calling thread (and so in every
// thread it creates later) and taken one at a time by a dedicated thread with
// sigwait, which calls the handler in ordinary thread context: the handler
// may lock, allocate and write like any other code. The process's own
// SIGABRT (abort) and SIGTRAP (a breakpoint) are raised in their thread,
// which unblocks them first, and a kernel's fault signal is forced through
// the mask, so neither waits here.
// Left to their own handlers: the faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE)
// and the parking signal, which the process uses itself; the same signals
// sent from outside are forwarded here (SetSignalForwarder) and end the run
// as Terminate. SIGPIPE and SIGXFSZ have a handler of their own
// (write_signals.h): the system's, for a write of this process, is dropped
// so that the write fails; one sent by another process is forwarded here.
#include <signal.h>

#include <cstdint>

namespace qmr::platform {

// Terminate: SIGTERM and the other ending signals, to be ended by the
// signal's own default action.
enum class ControlSignal { Interrupt, Quit, Hangup, Terminate };

// `signal` is the signal's number, for Terminate to end the process by it.
using ControlSignalHandler = void (*)(ControlSignal kind, int signal);

// Starts the thread; call it before any other thread exists. A signal whose
// disposition was inherited as "ignore" (nohup, a background job without job
// control) stays ignored and is not waited for; so does one of the other
// ending signals that already has a handler. The thread has a small stack
// of its own size (not the stack limit's, which may be huge or tiny) and an
// alternate signal stack for a fault of its own. Returns false when the
// thread could not be created (no threads left to the user, no memory);
// then the signals go to `inPlace` (see HandleControlSignalsInPlace), or
// keep their default action without one.
bool StartControlSignalThread(ControlSignalHandler handler, ControlSignalHandler inPlace = nullptr);

// The fall-back without a thread: the same signals go to `handler`, called
// in signal context on whichever thread they interrupt (with the other
// control signals blocked). It may not return for the ending ones. Returns
// false when a handler could not be installed.
bool HandleControlSignalsInPlace(ControlSignalHandler handler);

// While the control signals are handled in place, a thread changing a unit
// brackets the change with these, so that no ending finds the unit half
// changed: the signals wait, pending, until the change is done. Pairs nest;
// with the thread they cost nothing.
void DeferControlSignals();
void ResumeControlSignals();

// True when an interrupt (SIGINT) has been sent to the process and the
// thread has not taken it yet.
bool InterruptPending();

// The signals held from the program's start: the ones AddWaitedSignals
// may wait for, except those the C library and the kernel raise in the
// process itself (SIGABRT, SIGSYS, SIGTRAP), which must reach their action
// at once, and the real-time ones the C library keeps for itself.
inline constexpr int kControlSignalsHeldFromStart[] = {SIGINT,  SIGQUIT,   SIGHUP,  SIGTERM, SIGUSR1,
                                                        SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGIO,
                                                        SIGXCPU, SIGPWR,    SIGSTKFLT};

// From the program's first instructions (on the only thread there is)
// until the handlers exist: the signals above are blocked, so that one
// sent in the first instant stays pending and gets the same ending as
// later, instead of the default action's. The mask the process inherited
// is remembered. `inheritedAtEntry`: the program's entry blocked them
// already, before the C library started, and found this mask (bit n - 1
// for signal n); nullptr: they are blocked here. Async-signal-safe; only
// the first call counts.
void HoldControlSignalsFromStart(const std::uint64_t* inheritedAtEntry = nullptr);

// Lets through what HoldControlSignalsFromStart held and nothing waits for
// now: once the control thread runs (or the in-place handlers are set),
// every signal it takes stays blocked in this thread as it must, and the
// rest goes back to the mask the process inherited. A signal held pending
// meanwhile is delivered at once. Does nothing without the hold; safe to
// call again.
void LetHeldControlSignalsThrough();

}  // namespace qmr::platform
