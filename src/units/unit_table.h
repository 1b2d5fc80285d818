#pragma once
// The table of connected units; the unit lock (unit_mutex.h) guards it.
#include <memory>
#include <mutex>
#include <vector>

#include "units/output_unit.h"
#include "units/unit_mutex.h"

namespace qmr {

// Every unit registered so far, connected or not, in the order of
// registration. Changed only under the unit lock.
const std::vector<std::unique_ptr<OutputUnit>>& AllUnits();

// The connected unit with this number, or nullptr.
OutputUnit* FindUnit(std::int32_t unitNumber);

// Releases a unit's resources without writing anything (a failed open).
void ReleaseUnit(OutputUnit& unit);

// Registers a freshly connected unit in the unit table; the number must not
// be connected already.
OutputUnit& AddUnit(std::unique_ptr<OutputUnit> unit);

}  // namespace qmr
