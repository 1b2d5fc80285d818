#include <cstdlib>
#include <vector>

#include "channels/output_unit.h"
#include "channels/run_time_error_numbers.h"
#include "platform/file_system.h"

namespace qmr {

namespace {

std::vector<std::unique_ptr<OutputUnit>>& Units() {
  static std::vector<std::unique_ptr<OutputUnit>> units;
  return units;
}

}  // namespace

std::recursive_mutex& UnitLock() {
  static std::recursive_mutex lock;
  return lock;
}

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
  std::free(unit.buffer);
  unit.buffer = nullptr;
  unit.connected = false;
}

CloseFailure closeAllUnits() {
  std::lock_guard guard(UnitLock());
  CloseFailure failure;
  for (auto& unit : Units()) {
    if (!unit->connected) {
      continue;
    }
    if (unit->recordStart > 0 && !unit->readOnly) {
      // Held records go out now; the outcome of this last write is not reported.
      (void)WriteUnitBytes(*unit, unit->buffer, static_cast<std::size_t>(unit->recordStart));
      unit->recordStart = 0;
    }
    if (unit->handle >= 0 && !unit->isStandardHandle) {
      const int error = platform::CloseFile(unit->handle);
      if (error != 0 && !failure.result) {
        failure = CloseFailure{{kErrorClose, error}, unit->unitNumber, unit->fileName};
      }
      if (unit->deleteOnClose) {
        platform::RemoveFile(unit->fileName);
      }
    }
    unit->handle = -1;
    std::free(unit->buffer);
    unit->buffer = nullptr;
    unit->connected = false;
  }
  return failure;
}

void CloseUnitsInPlace() {
  for (auto& unit : Units()) {
    if (!unit->connected) {
      continue;
    }
    if (unit->recordStart > 0 && !unit->readOnly) {
      (void)WriteUnitBytes(*unit, unit->buffer, static_cast<std::size_t>(unit->recordStart));
      unit->recordStart = 0;
    }
    if (unit->handle >= 0 && !unit->isStandardHandle) {
      (void)platform::CloseFile(unit->handle);
      if (unit->deleteOnClose) {
        (void)platform::RemoveFile(unit->fileName);
      }
    }
    unit->handle = -1;
    unit->connected = false;
  }
}

}  // namespace qmr
