#pragma once
// The unit a write statement is addressed to, connected first if needed.
#include <cstdint>

#include "channels/output_unit.h"

namespace qmr {

// The connected unit, or nullptr after its connection failed (the failure has
// then been reported). The console unit -1 is connected at its first use; any
// other unit that is not connected is connected to "fort.<n>" in the current
// directory.
OutputUnit* UnitForStatement(std::int32_t unitNumber);

}  // namespace qmr
