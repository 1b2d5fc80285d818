/*
 * Wraps a recursive timed mutex so that control signals are deferred before every attempt to take
 * it, and resumed after each unlock or failed attempt; UnitLock hands out the single shared
 * instance.
 */
#include "units/unit_mutex.h"

#include "platform/control_signals.h"

namespace qmr {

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

}  // namespace qmr
