#pragma once
// The unit lock: the one lock of the output units.
#include <chrono>
#include <mutex>

namespace qmr {

// Held around every record emission, every move of a record area's buffer
// and every close, so that the console-control thread never closes a unit
// in the middle of a write (record_area.h states the whole rule). Timed: the
// abort paths give up on it when a write to a pipe, FIFO or terminal that
// nobody drains keeps it held. While it is held, control signals handled in
// place (without the thread) wait: their ending would interrupt the very
// thread that changes the unit.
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

}  // namespace qmr
