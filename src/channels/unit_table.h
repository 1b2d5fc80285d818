#pragma once
// The table of connected units and the unit lock.
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "channels/output_unit.h"

namespace qmr {

// The unit lock: held around every record emission and every close, so that
// the console-control thread never closes a unit in the middle of a write.
// Timed: the abort paths give up on it when a write to a pipe, FIFO or
// terminal that nobody drains keeps it held. While it is held, control
// signals handled in place (without the thread) wait: their ending would
// interrupt the very thread that changes the unit.
class UnitMutex {
 public:
  void lock();
  bool try_lock();
  bool try_lock_until(std::chrono::steady_clock::time_point deadline);
  void unlock();

 private:
  std::recursive_timed_mutex mutex_;
};
UnitMutex& UnitLock();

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
