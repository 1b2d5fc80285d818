#include "units/unit_closing.h"

#include <mutex>

#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"
#include "units/emit_record.h"
#include "units/unit_table.h"

namespace qmr {

namespace {

// Writes what `unit` holds and closes its file; the first failure goes into
// `failure`. Allocates and frees nothing, so the abort path can use it.
void CloseOneUnit(OutputUnit& unit, CloseFailure& failure) {
  if (!unit.readOnly) {
    // The same write as any other: an old longer file is cut first, a failed
    // write leaves whole records only, and a failure of this last write
    // counts like that of any other.
    const IoFailure written = FlushUnit(unit);
    if (written && !failure.result) {
      failure = CloseFailure{written, unit.unitNumber, unit.fileName};
    }
  }
  if (unit.handle >= 0 && !unit.isStandardHandle) {
    // The close message carries no system text.
    if (platform::CloseFile(unit.handle) != 0 && !failure.result) {
      failure = CloseFailure{{kErrorClose, 0}, unit.unitNumber, unit.fileName};
    }
    if (unit.deleteOnClose) {
      (void)platform::RemoveFile(unit.fileName);
    }
  }
  unit.handle = -1;
  unit.area.Close();
  unit.connected = false;
}

}  // namespace

CloseFailure CloseAllUnits() {
  std::lock_guard guard(UnitLock());
  CloseFailure failure;
  for (auto& unit : AllUnits()) {
    if (!unit->connected) {
      continue;
    }
    CloseOneUnit(*unit, failure);
    unit->area.Release();
  }
  return failure;
}

CloseFailure CloseUnitsInPlace() {
  CloseFailure failure;
  for (auto& unit : AllUnits()) {
    if (unit->connected) {
      CloseOneUnit(*unit, failure);
    }
  }
  return failure;
}

}  // namespace qmr
