#pragma once
// The process's controlling terminal as the console input: opened on the
// first poll, switched to single-key input without echo while the process
// is in the terminal's foreground, and given back the way it was whenever
// the process stops or ends.
#include <cstdint>

namespace qmr::platform {

// Opens the console input on the first call: the controlling terminal
// (/dev/tty, the open retried when a signal interrupts it), or, when that
// cannot be opened or refuses its mode (too many open files), the first of
// standard input, output and error that is that same terminal. A terminal
// that is not the process's controlling terminal (a process without one,
// started by setsid) is no console input: nothing typed there is meant for
// it. Returns false when
// there is none, or once the terminal has hung up; both answers are
// remembered.
//
// Every call also looks at the terminal's foreground: while the process
// group is in it, the terminal is switched to non-canonical input without
// echo (signal keys left on) unless it already is; while it is not, the
// terminal's mode is neither read nor changed (ConsoleInBackground).
// Not thread-safe on its own: callers serialise polls.
bool PrepareConsoleInput();

// True once PrepareConsoleInput has found that there is no terminal, or the
// terminal has hung up: no key can ever be typed for this process. Same
// thread rules as PrepareConsoleInput.
bool ConsoleInputAbsent();

// True once a poll, a mode call or a foreground check has found the terminal
// hung up (its window closed, its line dropped), whether or not the process
// got a hang-up signal for it.
bool ConsoleInputHungUp();

// True when the last PrepareConsoleInput found another process group in the
// terminal's foreground (the program runs as a background job).
bool ConsoleInBackground();

// Sleeps while the process group is not in the terminal's foreground,
// looking again a few times a second and at once after SIGCONT (the shell's
// `fg` sends it; see job_control.h). Returns when it is in the foreground or
// the terminal has hung up. Same thread rules as PrepareConsoleInput.
void SleepWhileConsoleInBackground();

// The number of bytes typed on the terminal and not yet read, 0 when there is
// no terminal or the count cannot be had. Needs PrepareConsoleInput first.
// A terminal found hung up is given up for good (ConsoleInputHungUp).
std::uint32_t PendingConsoleInputBytes();

// True when `fd` is a terminal that has hung up: nothing written to it is
// shown any more and nothing can be typed on it. False for a live terminal
// and for anything that is not a terminal (a file, a pipe, a closed handle).
bool TerminalHungUp(int fd);

// At the process's end: puts the terminal back into the mode it had before
// the switch, when the mode in force is still the one the switch set,
// foreground or not (a background process is not stopped for it), without
// discarding anything typed and not yet read. No switch happens afterwards.
// A refused change is tried once more; returns false when it was refused
// twice, and a later call tries again. Safe to call any number of times,
// from any thread and from a signal handler, also when nothing was switched.
bool RestoreTerminalMode();

// Job control (job_control.h), from a signal handler: GiveBackTerminalMode
// puts the mode back as RestoreTerminalMode does, before the process stops;
// RetakeTerminalMode switches it again after the process continued, when
// it is in the foreground, the wait had switched it before and the process
// is not ending.
void GiveBackTerminalMode();
void RetakeTerminalMode();

// True while the thread that polls is switching the mode or giving it back
// outside a signal handler: a stop signal that comes then may be the
// system's answer to that very change made from the background.
bool TerminalModeChangeInProgress();

}  // namespace qmr::platform
