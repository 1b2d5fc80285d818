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

// Brackets the statement that completes the report (the last console line):
// the report is complete when the console unit has written that line whole,
// and from then on Ctrl+C ends the run with status 0. The line's emission
// notes it under the unit lock, and a Ctrl+C decides under that lock too, so
// the status matches what was written: 0 only after the whole line went out;
// 130 for an event that came before it, even when the line still goes out (an
// interrupt already waiting as the statement starts counts as before). No
// lock is held across the statement itself, so a failure of the line is
// reported like any other.
class ReportCompletion {
 public:
  ReportCompletion();
  ~ReportCompletion();
  ReportCompletion(const ReportCompletion&) = delete;
  ReportCompletion& operator=(const ReportCompletion&) = delete;
};

// Called by the console unit's emission, under the unit lock, when a record
// went out whole: inside a ReportCompletion, the report is then complete.
void NoteConsoleRecordWritten();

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

// The terminal hung up (EIO or POLLHUP on its reads, writes or mode calls)
// and no hang-up signal may come for it: only a session's leader gets one.
// A closed window is the window-close event however it is noticed, so the
// process sends itself the hang-up signal and the run ends as it does on
// SIGHUP. Returns false when the hang-up signal is ignored (`nohup`): then
// the run goes on without its terminal.
bool RaiseWindowCloseEvent();

// Starts the thread that turns the terminal's signals into events for
// ConsoleControlHandler, and installs the job-control handlers that give
// the terminal's mode back when the run is stopped (platform/job_control.h),
// run by the calling thread only. Once per process; the initialisation
// calls it on the main thread before any other thread exists.
void InstallConsoleControlHandler();

}  // namespace qmr
