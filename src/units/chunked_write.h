#pragma once
// Writing bytes to a unit's handle in pieces.
#include <cstddef>

#include "units/output_unit.h"

namespace qmr {

// Writes bytes to the unit's handle in pieces of at most writeChunk bytes,
// continuing after short writes; error 38 with the system error on failure.
// `written` as for WriteUnitBytes.
IoFailure WriteInChunks(OutputUnit& unit, const char* data, std::size_t size, std::size_t* written = nullptr);

}  // namespace qmr
