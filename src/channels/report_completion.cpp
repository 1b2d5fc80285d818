#include "channels/report_completion.h"

#include <atomic>
#include <mutex>

#include "channels/unit_table.h"
#include "platform/control_signals.h"

namespace qmr {

namespace {

// Whether Ctrl+C came before the report was complete is decided once, by
// whichever of the two threads gets here first.
enum ReportState : int { kReportRunning, kReportComplete, kReportInterrupted };
std::atomic<int> g_reportState{kReportRunning};
// Set while the statement that completes the report runs (ReportCompletion).
std::atomic<bool> g_completionArmed{false};

}  // namespace

bool InterruptedBeforeTheReportWasComplete(AbortDeadline giveUpAt, bool& unitLockStuck) {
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
  // A Ctrl+C that was sent before this point and that the control thread
  // has not taken yet came before the report was complete.
  g_completionArmed = !platform::InterruptPending();
}

ReportCompletion::~ReportCompletion() { g_completionArmed = false; }

void NoteConsoleRecordWritten() {
  if (g_completionArmed.load()) {
    int state = kReportRunning;
    (void)g_reportState.compare_exchange_strong(state, kReportComplete);
  }
}

}  // namespace qmr
