#pragma once
// The sink of a record's bytes: the console's write path or the unit's
// file.
#include <cstddef>

#include "units/output_unit.h"

namespace qmr {

// Hands bytes to the unit's connection: the console's write path for the
// console, otherwise WriteInChunks. `written` (if given) receives how many
// of the bytes reached the connection, also when the write fails.
IoFailure WriteUnitBytes(OutputUnit& unit, const char* data, std::size_t size,
                         std::size_t* written = nullptr);

}  // namespace qmr
