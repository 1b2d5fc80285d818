#pragma once
// Console control events: Ctrl+C, the break key (Ctrl+\) and the closing of
// the terminal end the run with message 200 and the event's own status.
namespace qmr {

// The event's value is the process exit status it ends the run with.
enum class ConsoleControlEvent { ControlC = 0, ControlBreak = 1, WindowClose = 2 };

// The event's name in message 200: "control-C", "control-BREAK", "window-CLOSE".
const char* ConsoleControlEventName(ConsoleControlEvent event);

// Reports "program aborting due to <name> event" (an error, with the
// traceback of the calling thread), stops the main thread between two
// records, closes all units, restores the terminal and ends the process with
// the event's status.
[[noreturn]] void ConsoleControlHandler(ConsoleControlEvent event);

// Starts the thread that turns the terminal's signals into events for
// ConsoleControlHandler. Once per process; the initialisation calls it on
// the main thread before any other thread exists.
void InstallConsoleControlHandler();

}  // namespace qmr
