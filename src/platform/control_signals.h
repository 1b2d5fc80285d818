#pragma once
// The terminal's control keys and the closing of the terminal, delivered to a
// thread of their own.
//
// SIGINT (Ctrl+C), SIGQUIT (the terminal's quit key, Ctrl+\), SIGHUP (the
// terminal went away) and SIGTERM (a request to end: kill, timeout, a
// shutdown) are blocked in the calling thread (and so in every
// thread it creates later) and taken one at a time by a dedicated thread with
// sigwait, which calls the handler in ordinary thread context: the handler
// may lock, allocate and write like any other code.
namespace qmr::platform {

enum class ControlSignal { Interrupt, Quit, Hangup, Terminate };

using ControlSignalHandler = void (*)(ControlSignal signal);

// Starts the thread; call it before any other thread exists. A signal whose
// disposition was inherited as "ignore" (nohup, a background job without job
// control) stays ignored and is not waited for. Returns false when the
// thread could not be created; the signals then keep their default action.
bool StartControlSignalThread(ControlSignalHandler handler);

// True when an interrupt (SIGINT) has been sent to the process and the
// thread has not taken it yet.
bool InterruptPending();

}  // namespace qmr::platform
