#pragma once
// Closing every unit: at the finish, and in place when a run ends abnormally.
#include <string_view>

#include "units/output_unit.h"

namespace qmr {

// Writes what every unit still holds and closes it. Returns the first
// failure, of that last write (error 38, with its system error) or of a
// close (error 28), for the caller to report; every unit is closed anyway
// and its buffer released. `fileName` views the unit's own name, which
// outlives the close. The abort paths use CloseUnitsInPlace instead.
struct CloseFailure {
  IoFailure result;
  std::int32_t unitNumber = 0;
  std::string_view fileName;
};
CloseFailure CloseAllUnits();

// The closing of a run that ends abnormally: what every unit holds is
// written and its handle closed, and nothing else. It allocates and frees
// nothing (buffers and names stay where they are until the process is
// gone), so it may run while another thread is stopped inside the
// allocator, and in a signal handler. The caller holds the unit lock.
// Returns the first failure as CloseAllUnits does.
CloseFailure CloseUnitsInPlace();

}  // namespace qmr
