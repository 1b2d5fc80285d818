#include "run/control_events.h"

#include <atomic>
#include <mutex>

#include "platform/control_signals.h"
#include "platform/hangup_signal.h"
#include "platform/job_control.h"
#include "platform/process_control.h"
#include "platform/terminal.h"
#include "platform/thread_parking.h"
#include "record_area/run_time_error_numbers.h"
#include "units/output_unit.h"
#include "units/report_completion.h"
#include "units/unit_table.h"
#include "messages/in_place_message.h"
#include "run/run_end.h"
#include "run/run_time_error.h"

namespace qmr {

namespace {

// The end of a console control event without the control thread, in signal
// context on the thread the signal interrupted (the main thread, between two
// changes of a unit: the unit lock defers the signals). The same end as on
// the thread, with what signal context allows: the message line without a
// traceback (which would allocate), written from buffers of its own.
[[noreturn]] void EndByControlEventInPlace(ConsoleControlEvent event) {
  const bool interrupted =
      event == ConsoleControlEvent::ControlC && InterruptedBeforeTheReportWasCompleteInPlace();
  const AbortDeadline giveUpAt = AbortDeadlineFromNow();
  (void)TryClaimProcessEnd(giveUpAt);
  ReportRunTimeErrorInPlace(kErrorControlEvent, MessageArguments{0, {}, ConsoleControlEventName(event)});
  (void)HaltOtherWork(giveUpAt);
  EndHaltedRun(interrupted ? kInterruptedStatus : static_cast<int>(event), /*breakIfDebugged=*/false,
               CloseFailureEffect::Reported);
}

void OnControlSignalInPlace(platform::ControlSignal kind, int signal) {
  // The interrupted thread is ending the run itself (a severe error, the
  // finish): that end goes on, as it does when the thread waits for it.
  if (ProcessEndClaimed()) {
    return;
  }
  switch (kind) {
    case platform::ControlSignal::Interrupt: EndByControlEventInPlace(ConsoleControlEvent::ControlC);
    case platform::ControlSignal::Quit: EndByControlEventInPlace(ConsoleControlEvent::ControlBreak);
    case platform::ControlSignal::Hangup: EndByControlEventInPlace(ConsoleControlEvent::WindowClose);
    case platform::ControlSignal::Terminate: TerminationHandler(signal);
  }
}

void OnControlSignal(platform::ControlSignal kind, int signal) {
  switch (kind) {
    case platform::ControlSignal::Interrupt: ConsoleControlHandler(ConsoleControlEvent::ControlC);
    case platform::ControlSignal::Quit: ConsoleControlHandler(ConsoleControlEvent::ControlBreak);
    case platform::ControlSignal::Hangup: ConsoleControlHandler(ConsoleControlEvent::WindowClose);
    case platform::ControlSignal::Terminate: TerminationHandler(signal);
  }
}

}  // namespace

const char* ConsoleControlEventName(ConsoleControlEvent event) {
  switch (event) {
    case ConsoleControlEvent::ControlC: return "control-C";
    case ConsoleControlEvent::ControlBreak: return "control-BREAK";
    case ConsoleControlEvent::WindowClose: return "window-CLOSE";
  }
  return "unknown";
}

void ConsoleControlHandler(ConsoleControlEvent event) {
  // Decided as the event arrives, waiting at most for the last console line
  // to go out. The report is complete only after that line, so 0 always
  // means a whole report; the report may still grow while the message is
  // written, so 130 means a prefix of it, possibly all of it.
  AbortDeadline giveUpAt = AbortDeadlineFromNow();
  bool unitLockStuck = false;
  const bool interrupted = event == ConsoleControlEvent::ControlC &&
                           InterruptedBeforeTheReportWasComplete(giveUpAt, unitLockStuck);
  // The main thread may be ending the run itself (a severe error, the
  // finish); then this thread waits here and the process ends that way,
  // unless that end is blocked in a write nobody drains: then it ends the
  // run itself, without its message, which would wait for the message lock
  // that end holds and for the same stalled stream.
  if (TryClaimProcessEnd(giveUpAt)) {
    // The message (and its traceback, which allocates) comes while the main
    // thread still runs: whatever lock it holds now, it lets go of.
    ReportRunTimeError(kErrorControlEvent, MessageArguments{0, {}, ConsoleControlEventName(event)});
    // The message's own time (a traceback can take a while) is no wait for
    // the main thread: the halt gets its full patience, unless the unit
    // lock is already known to be stuck.
    if (!unitLockStuck) giveUpAt = AbortDeadlineFromNow();
  }
  (void)HaltOtherWork(giveUpAt);
  // A unit that fails its last write or its close is reported as at the
  // normal finish, and its number is the status: the file is not what the
  // event's status would promise.
  EndHaltedRun(interrupted ? kInterruptedStatus : static_cast<int>(event), /*breakIfDebugged=*/false,
               CloseFailureEffect::Reported);
}

void TerminationHandler(int signal) {
  const AbortDeadline giveUpAt = AbortDeadlineFromNow();
  (void)TryClaimProcessEnd(giveUpAt);
  (void)HaltOtherWork(giveUpAt);
  (void)CloseHaltedRun();  // ended by the signal whatever the closing met
  platform::EndProcessBySignal(signal);
}

void InstallConsoleControlHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The calling thread is the one that runs the report.
    (void)platform::PrepareParking();
    // An interrupt sent before the run time was ready (blocked by whoever
    // started the process) came before the report: noted here, before the
    // thread exists, because the thread may take it and then not run again
    // until the report is done.
    if (platform::InterruptPending()) NoteInterruptArrived();
    {
      // The job-control handlers switch the terminal's mode, as the polls
      // of this thread do; the control thread never runs them.
      const platform::JobControlSignalsHeld heldInTheControlThread;
      // Without the thread (no threads or memory left to the user) the
      // signals are handled in place instead.
      (void)platform::StartControlSignalThread(OnControlSignal, OnControlSignalInPlace);
    }
    (void)platform::InstallJobControlHandlers();
    // Whatever came since the program's first instruction, held pending
    // until now, meets the handlers.
    platform::LetHeldControlSignalsThrough();
  });
}

}  // namespace qmr
