#include "units/report_completion.h"

#include <atomic>
#include <mutex>

#include "platform/control_signals.h"
#include "units/unit_table.h"

namespace qmr {

namespace {

// Whether Ctrl+C came before the report was complete is decided once, by
// whichever of the two threads gets here first.
enum ReportState : int { kReportRunning, kReportComplete, kReportInterrupted };
std::atomic<int> g_reportState{kReportRunning};
// Set while the statement that completes the report runs (ReportCompletion).
std::atomic<bool> g_completionArmed{false};
// Set by the control thread as soon as it has taken an interrupt, before it
// waits for the unit lock: from then on the signal is no longer pending,
// and the main thread may run the rest of the report (taking and releasing
// that lock many times) before the thread gets the lock. A statement that
// completes the report and starts after this came after the interrupt.
std::atomic<bool> g_interruptTaken{false};

}  // namespace

void NoteInterruptArrived() { g_interruptTaken.store(true); }

bool InterruptedBeforeTheReportWasComplete(AbortDeadline giveUpAt, bool& unitLockStuck) {
  NoteInterruptArrived();
  if (g_reportState.load() == kReportRunning) {
    const std::unique_lock guard(UnitLock(), giveUpAt);
    unitLockStuck = !guard.owns_lock();
    int state = kReportRunning;
    (void)g_reportState.compare_exchange_strong(state, kReportInterrupted);
  }
  return g_reportState.load() == kReportInterrupted;
}

bool InterruptedBeforeTheReportWasCompleteInPlace() {
  int state = kReportRunning;
  (void)g_reportState.compare_exchange_strong(state, kReportInterrupted);
  return g_reportState.load() == kReportInterrupted;
}

ReportCompletion::ReportCompletion() {
  // A Ctrl+C that was sent before this point came before the report was
  // complete, whether the control thread has taken it yet or not.
  g_completionArmed = !platform::InterruptPending() && !g_interruptTaken.load();
}

ReportCompletion::~ReportCompletion() { g_completionArmed = false; }

void NoteConsoleRecordWritten() {
  if (g_completionArmed.load()) {
    int state = kReportRunning;
    (void)g_reportState.compare_exchange_strong(state, kReportComplete);
  }
}

}  // namespace qmr
