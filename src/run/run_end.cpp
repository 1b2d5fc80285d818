#include "run/run_end.h"

#include <atomic>
#include <mutex>

#include "platform/process_control.h"
#include "platform/terminal.h"
#include "platform/thread_parking.h"
#include "settings/diagnostic_settings.h"
#include "units/unit_closing.h"
#include "units/unit_table.h"
#include "messages/in_place_message.h"
#include "messages/traceback_context.h"

namespace qmr {

namespace {

// Held, never released, by the thread that ends the process. Timed: a
// processor exception does not wait for it for ever (the thread that holds
// it may itself be waiting for a lock the faulting thread holds).
std::recursive_timed_mutex& ProcessEndLock() {
  static std::recursive_timed_mutex lock;
  return lock;
}

std::atomic<bool> g_processEndClaimed{false};

}  // namespace

void ClaimProcessEnd() {
  ProcessEndLock().lock();
  g_processEndClaimed.store(true);
}

bool ProcessEndClaimed() { return g_processEndClaimed.load(); }

bool TryClaimProcessEnd(AbortDeadline giveUpAt) {
  if (!ProcessEndLock().try_lock_until(giveUpAt)) {
    return false;
  }
  g_processEndClaimed.store(true);
  return true;
}

void EndRun(int status, bool breakIfDebugged) {
  ClaimProcessEnd();
  // A unit that fails to close now changes nothing: the run ends with `status`.
  (void)CloseAllUnits();
  CloseTracebackContext();
  platform::RestoreTerminalMode();
  if (breakIfDebugged) {
    BreakIfDebugged();
  }
  platform::EndProcess(status);
}

namespace {
// Whether HaltOtherWork took the unit lock, for CloseHaltedRun.
std::atomic<bool> g_unitsHalted{false};
}  // namespace

bool HaltOtherWork(AbortDeadline giveUpAt) {
  // The units may be closed under the main thread in any state once this
  // thread holds the unit lock: channels/record_area.h states the rule. The
  // lock is taken first, so the main thread cannot be parked holding it; it
  // is then parked by a signal whose handler only waits (thread_parking),
  // wherever it is, possibly inside the allocator or the dynamic loader with
  // their locks held. What follows uses only this lock, buffers that already
  // exist, plain system calls (writing, truncating, closing and removing
  // files, the terminal's mode, signals, _exit) and lock-free atomics, so it
  // cannot wait for any lock of the parked thread. The parking is not for
  // the records: it keeps the main thread from writing anything after the
  // ending's own message (the message of an error that does not end the run
  // is written without claiming the end).
  //
  // The wait for the lock is bounded: a write to a pipe, FIFO or terminal
  // that nobody drains keeps it held for ever. Without the lock the main
  // thread is still parked (the signal interrupts such a write), but the
  // units are left alone: their state is that of a write cut short, and
  // writing what they hold could repeat or split a record.
  const bool halted = UnitLock().try_lock_until(giveUpAt);
  g_unitsHalted.store(halted);
  // When the main thread does not park (it is stopped by a tracer, or runs
  // a handler that blocks every signal: a processor exception's, which ends
  // the run itself), the closing still goes on: the lock alone makes it safe.
  (void)platform::ParkPreparedThread(std::chrono::seconds(1));
  return halted;
}

CloseFailure CloseHaltedRun() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) {
    return {};
  }
  CloseFailure failure;
  if (g_unitsHalted.load()) {
    failure = CloseUnitsInPlace();
  }
  // Otherwise the unit lock's holder was blocked in a write for the whole
  // patience, which a disk file never does: only a pipe, FIFO or terminal
  // write waits that long. A result file on disk therefore holds what its
  // last whole write left, whole records; what was held in memory is lost
  // with the process.
  CloseTracebackContext();
  platform::RestoreTerminalMode();
  return failure;
}

void EndHaltedRun(int status, bool breakIfDebugged, CloseFailureEffect closeFailure) {
  const CloseFailure failure = CloseHaltedRun();
  if (failure.result && closeFailure == CloseFailureEffect::Reported) {
    ReportCloseFailureInPlace(failure);
    status = failure.result.number;
  }
  if (breakIfDebugged) {
    BreakIfDebugged();
  }
  platform::EndProcess(status);
}

}  // namespace qmr
