#pragma once
// The unit a write statement is addressed to, connected first if needed, and
// the failure handling both write statements share.
#include <cstdint>

#include "units/output_unit.h"

namespace qmr {

// The connected unit, or nullptr after its connection failed (the failure has
// then been reported). The console unit -1 is connected at its first use; any
// other unit that is not connected is connected to "fort.<n>" in the current
// directory.
OutputUnit* UnitForStatement(std::int32_t unitNumber);

// What every write statement keeps while it runs: the unit it writes to, and
// whether it has failed (a failed statement transmits nothing more).
struct StatementState {
  OutputUnit* unit = nullptr;
  bool failed = false;
};

// Marks the statement failed and reports `result` on its unit.
void FailStatement(StatementState& statement, IoFailure result);

}  // namespace qmr
