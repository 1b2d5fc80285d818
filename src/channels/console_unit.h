#pragma once
// The console unit -1: connected at its first use to the standard output (or
// to the file named by TRV_PRINT), and its write path.
#include <cstddef>

#include "channels/output_unit.h"

namespace qmr {

inline constexpr std::int32_t kConsoleUnit = -1;

// Writes a console record's bytes (text and terminator); `written` (if
// given) receives how many of them were delivered.
IoResult WriteConsoleBytes(OutputUnit& unit, const char* data, std::size_t size,
                           std::size_t* written = nullptr);

}  // namespace qmr
