#include "units/unit_table.h"

#include <vector>

#include "platform/file_system.h"
#include "record_area/run_time_error_numbers.h"

namespace qmr {

namespace {

// Never destroyed: an abort path that gave up waiting for a finish blocked
// in a write may still walk the table while the exit runs, when that write
// ends after all.
std::vector<std::unique_ptr<OutputUnit>>& Units() {
  static auto& units = *new std::vector<std::unique_ptr<OutputUnit>>;
  return units;
}

}  // namespace

const std::vector<std::unique_ptr<OutputUnit>>& AllUnits() { return Units(); }

OutputUnit* FindUnit(std::int32_t unitNumber) {
  std::lock_guard guard(UnitLock());
  for (auto& unit : Units()) {
    if (unit->connected && unit->unitNumber == unitNumber) {
      return unit.get();
    }
  }
  return nullptr;
}

OutputUnit& AddUnit(std::unique_ptr<OutputUnit> unit) {
  std::lock_guard guard(UnitLock());
  Units().push_back(std::move(unit));
  return *Units().back();
}

void ReleaseUnit(OutputUnit& unit) {
  std::lock_guard guard(UnitLock());
  if (unit.handle >= 0 && !unit.isStandardHandle) {
    platform::CloseFile(unit.handle);
  }
  unit.handle = -1;
  unit.area.Release();
  unit.connected = false;
}

}  // namespace qmr
