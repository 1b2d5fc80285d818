#pragma once
// The process's controlling terminal as the console input: opened on the
// first poll, switched to single-key input without echo, and put back the
// way it was on every way out of the program.
#include <cstdint>

namespace qmr::platform {

// Opens the controlling terminal (once) and switches it to non-canonical
// input without echo, leaving signal keys on. Returns false when there is no
// terminal; that answer is remembered and later calls return false at once.
// Not thread-safe on its own: callers serialise polls.
bool PrepareConsoleInput();

// True once PrepareConsoleInput has found that there is no terminal, or a
// count of PendingConsoleInputBytes has found that the terminal hung up (its
// window was closed, its line dropped): no key can ever be typed for this
// process. Same thread rules as PrepareConsoleInput.
bool ConsoleInputAbsent();

// The number of bytes typed on the terminal and not yet read, 0 when there is
// no terminal or the count cannot be had. Needs PrepareConsoleInput first.
// A terminal found hung up is given up for good (ConsoleInputAbsent).
std::uint32_t PendingConsoleInputBytes();

// True when `fd` is a terminal that has hung up: nothing written to it is
// shown any more and nothing can be typed on it. False for a live terminal
// and for anything that is not a terminal (a file, a pipe, a closed handle).
bool TerminalHungUp(int fd);

// Puts the terminal back into the mode it had before PrepareConsoleInput
// switched it, without discarding anything typed and not yet read. Safe to
// call any number of times, from any thread and from a signal handler, also
// when nothing was switched.
void RestoreTerminalMode();

}  // namespace qmr::platform
