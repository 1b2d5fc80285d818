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

}  // namespace qmr
