#pragma once
// KeyPending: the key poll of the key wait.
#include <cstdint>

namespace qmr {

// 1 when a key is waiting on the console input, 0 otherwise (only bit 0 is
// meaningful). Never reads or removes anything and never blocks; without a
// console input it always answers 0. The first call opens the console input
// and switches it to single-key input (platform/terminal.h).
std::uint32_t KeyPending();

}  // namespace qmr
