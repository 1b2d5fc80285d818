#include "channels/control_events.h"

#include <chrono>
#include <mutex>

#include "channels/output_unit.h"
#include "channels/run_time_error.h"
#include "channels/run_time_error_numbers.h"
#include "platform/control_signals.h"
#include "platform/thread_parking.h"

namespace qmr {

namespace {

void OnControlSignal(platform::ControlSignal signal) {
  switch (signal) {
    case platform::ControlSignal::Interrupt: ConsoleControlHandler(ConsoleControlEvent::ControlC);
    case platform::ControlSignal::Quit: ConsoleControlHandler(ConsoleControlEvent::ControlBreak);
    case platform::ControlSignal::Hangup: ConsoleControlHandler(ConsoleControlEvent::WindowClose);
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
  // The main thread may be ending the run itself (a severe error, the
  // finish); then this thread waits here and the process ends that way.
  ClaimProcessEnd();
  ReportRunTimeError(kErrorControlEvent, MessageArguments{0, {}, ConsoleControlEventName(event)});
  // The main thread may be in the middle of the report, building a record
  // in a unit's buffer outside the unit lock. It is stopped between two
  // emissions (the lock waits for one in progress to end, and is held from
  // here to the end), so the units are closed under no one's feet and the
  // file ends with a whole record. In the key wait it holds nothing and
  // stops at once. (The report allocates nothing per record, so it is not
  // stopped inside the allocator whose lock the closing's frees need.)
  UnitLock().lock();
  (void)platform::ParkPreparedThread(std::chrono::seconds(1));
  EndRun(static_cast<int>(event), /*breakIfDebugged=*/false);
}

void InstallConsoleControlHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The calling thread is the one that runs the report.
    (void)platform::PrepareParking();
    // Without the thread the signals keep their default action, which also
    // ends the process: the run loses its message, not its end.
    (void)platform::StartControlSignalThread(OnControlSignal);
  });
}

}  // namespace qmr
