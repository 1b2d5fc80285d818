#pragma once
// The terminal's control keys, the closing of the terminal and the requests
// to end, delivered to a thread of their own.
//
// SIGINT (Ctrl+C), SIGQUIT (the terminal's quit key, Ctrl+\), SIGHUP (the
// terminal went away), SIGTERM (a request to end: kill, timeout, a
// shutdown) and every other signal whose default action ends the process
// and that nothing else in it relies on (SIGUSR1, SIGALRM, the real-time
// signals but the parking one, ...) are blocked in the calling thread (and
// so in every thread it creates later) and taken one at a time by a
// dedicated thread with sigwait, which calls the handler in ordinary thread
// context: the handler may lock, allocate and write like any other code.
// Left alone: the faults and traps (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP, SIGSYS, SIGABRT), which belong to the thread that caused them,
// and SIGPIPE and SIGXFSZ, which the process ignores to see the write fail.
namespace qmr::platform {

// Terminate: SIGTERM and the other ending signals, to be ended by the
// signal's own default action.
enum class ControlSignal { Interrupt, Quit, Hangup, Terminate };

// `signal` is the signal's number, for Terminate to end the process by it.
using ControlSignalHandler = void (*)(ControlSignal kind, int signal);

// Starts the thread; call it before any other thread exists. A signal whose
// disposition was inherited as "ignore" (nohup, a background job without job
// control) stays ignored and is not waited for; so does one of the other
// ending signals that already has a handler. Returns false when the thread
// could not be created; the signals then keep their default action.
bool StartControlSignalThread(ControlSignalHandler handler);

// True when an interrupt (SIGINT) has been sent to the process and the
// thread has not taken it yet.
bool InterruptPending();

}  // namespace qmr::platform
