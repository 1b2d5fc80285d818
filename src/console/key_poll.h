#pragma once
// KeyPending: the key poll of the key wait.
#include <cstdint>

namespace qmr {

// 1 when a key is waiting on the console input, 0 otherwise (only bit 0 is
// meaningful). Never reads or removes anything and never blocks; without a
// console input it always answers 0. The first call opens the console input
// and switches it to single-key input (platform/terminal.h).
//
// The console input is the controlling terminal. Its bytes cannot be looked
// at without taking them from the next reader, so every pending byte counts
// as a pressed key carrying a character; what the byte is stays unknown.
// Keys that send nothing (Shift, Ctrl, Alt alone) therefore never count, and
// Ctrl+C and Ctrl+\ raise their signals instead of arriving as bytes.
std::uint32_t KeyPending();

// The bit of KeyPending's answer that says a key is waiting.
inline constexpr std::uint32_t kKeyWaiting = 1u;

// While the program runs as a background job the poll answers 0 without
// touching the terminal; the wait then sleeps here until the job is brought
// to the foreground (or the terminal hangs up). Returns at once otherwise.
void SleepWhileInBackground();

// False once a poll has found no console input at all (no controlling
// terminal: a session started by setsid, cron or CI), or found that the
// terminal has hung up: every later poll answers 0, so no key can ever end
// the wait. A hang-up found by a poll is the window-close event
// (RaiseWindowCloseEvent), which ends the run unless the hang-up signal is
// ignored. True before the first poll.
bool KeyCanArrive();

}  // namespace qmr
