#include <cstdlib>
#include <vector>

#include "channels/output_unit.h"
#include "channels/run_time_error_numbers.h"
#include "platform/control_signals.h"
#include "platform/file_system.h"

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

void UnitMutex::lock() {
  platform::DeferControlSignals();
  mutex_.lock();
}

bool UnitMutex::try_lock() {
  platform::DeferControlSignals();
  if (mutex_.try_lock()) return true;
  platform::ResumeControlSignals();
  return false;
}

bool UnitMutex::try_lock_until(std::chrono::steady_clock::time_point deadline) {
  platform::DeferControlSignals();
  if (mutex_.try_lock_until(deadline)) return true;
  platform::ResumeControlSignals();
  return false;
}

void UnitMutex::unlock() {
  mutex_.unlock();
  platform::ResumeControlSignals();
}

UnitMutex& UnitLock() {
  static UnitMutex lock;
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
    if (!unit->readOnly) {
      // Held records go out now, and a failure of this last write counts
      // like that of any other.
      const IoResult written = flushUnit(*unit);
      if (written && !failure.result) {
        failure = CloseFailure{written, unit->unitNumber, unit->fileName};
      }
    }
    if (unit->handle >= 0 && !unit->isStandardHandle) {
      // The close message carries no system text.
      if (platform::CloseFile(unit->handle) != 0 && !failure.result) {
        failure = CloseFailure{{kErrorClose, 0}, unit->unitNumber, unit->fileName};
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

CloseFailure CloseUnitsInPlace() {
  CloseFailure failure;
  for (auto& unit : Units()) {
    if (!unit->connected) {
      continue;
    }
    if (!unit->readOnly) {
      // The same write as any other: an old longer file is cut first and a
      // failed write leaves whole records only.
      const IoResult written = flushUnit(*unit);
      if (written && !failure.result) {
        failure = CloseFailure{written, unit->unitNumber, unit->fileName};
      }
    }
    if (unit->handle >= 0 && !unit->isStandardHandle) {
      if (platform::CloseFile(unit->handle) != 0 && !failure.result) {
        failure = CloseFailure{{kErrorClose, 0}, unit->unitNumber, unit->fileName};
      }
      if (unit->deleteOnClose) {
        (void)platform::RemoveFile(unit->fileName);
      }
    }
    unit->handle = -1;
    unit->connected = false;
  }
  return failure;
}

}  // namespace qmr
