#pragma once
// Console control events: Ctrl+C, the break key (Ctrl+\) and the closing of
// the terminal end the run with message 200 and the event's own status; a
// request to terminate (SIGTERM) ends it quietly by that signal.
namespace qmr {

// The event's value is the process exit status it ends the run with, except
// that Ctrl+C before the report is complete ends it with kInterruptedStatus.
enum class ConsoleControlEvent { ControlC = 0, ControlBreak = 1, WindowClose = 2 };

// 128 + the interrupt signal, the status a shell gives an interrupted
// program: a run stopped before its report was complete did not succeed.
inline constexpr int kInterruptedStatus = 130;

// The event's name in message 200: "control-C", "control-BREAK", "window-CLOSE".
const char* ConsoleControlEventName(ConsoleControlEvent event);

// Reports "program aborting due to <name> event" (an error, with the
// traceback of the calling thread), stops the main thread between two
// records, closes all units, restores the terminal and ends the process with
// the event's status; when a unit's last write or its close fails, with that
// failure's message (after message 200) and number (38 or 28) instead. A main thread blocked in a write that
// nobody drains (a stalled pipe or FIFO, a stopped terminal) does not hold the end up: after kAbortPatience
// the run ends without touching the units, and without the message when the blocked write is another ending
// message.
[[noreturn]] void ConsoleControlHandler(ConsoleControlEvent event);

// A request to terminate (SIGTERM, or another signal whose default action
// ends the process): stops the main thread between two records, closes all
// units (held records written), restores the terminal and ends the process
// by `signal`'s default action, so that its parent sees it terminated by
// that signal. No message.
[[noreturn]] void TerminationHandler(int signal);

// Starts the thread that turns the terminal's signals into events for
// ConsoleControlHandler, and installs the job-control handlers that give
// the terminal's mode back when the run is stopped (platform/job_control.h),
// run by the calling thread only. Once per process; the initialisation
// calls it on the main thread before any other thread exists.
void InstallConsoleControlHandler();

}  // namespace qmr
