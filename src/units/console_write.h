#pragma once
// The console unit's write path: text mode on a terminal, lines dropped when
// there is no standard output, and a hung-up terminal taken as the
// window-close event.
#include <cstddef>

#include "units/output_unit.h"

namespace qmr {

// The name the console unit carries when it writes to the standard output.
inline constexpr const char* kConsoleName = "CONOUT$";

// Writes a console record's bytes (text and terminator); `written` (if
// given) receives how many of them were delivered.
IoFailure WriteConsoleBytes(OutputUnit& unit, const char* data, std::size_t size,
                            std::size_t* written = nullptr);

}  // namespace qmr
