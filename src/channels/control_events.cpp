#include "channels/control_events.h"

#include <mutex>

#include "channels/run_time_error.h"
#include "channels/run_time_error_numbers.h"
#include "platform/control_signals.h"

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
  EndRun(static_cast<int>(event), /*breakIfDebugged=*/false);
}

void InstallConsoleControlHandler() {
  static std::once_flag once;
  // Without the thread the signals keep their default action, which also
  // ends the process: the run loses its message, not its end.
  std::call_once(once, [] { (void)platform::StartControlSignalThread(OnControlSignal); });
}

}  // namespace qmr
