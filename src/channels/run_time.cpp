#include "channels/run_time.h"

#include "channels/channel_settings.h"
#include "channels/control_events.h"
#include "channels/output_unit.h"
#include "channels/run_time_error.h"
#include "platform/floating_point_control.h"
#include "platform/process_control.h"
#include "platform/terminal.h"

namespace qmr {

void RunTimeInit(int, char**) {
  OpenTracebackContext();
  InstallConsoleControlHandler();
  platform::IgnoreFileSizeAndPipeSignals();
  // TRV_NOERROR_DIALOGS is accepted and has nothing to switch off: no error
  // of this system ever shows a dialog on Linux.
  platform::ApplyRunTimeFloatingPointSettings(0);
  // The console unit needs no preparing: it is connected at its first use.
  LoadChannelSettings();
}

int RunTimeFinish() {
  // From here on a console control event has nothing left to end: its
  // thread waits until the process is gone, and never closes units that
  // the exit is tearing down.
  ClaimProcessEnd();
  CloseTracebackContext();
  // With no unit ever connected this closes nothing and cannot fail; every
  // unit it closes becomes unconnected, so an error below does not close
  // them a second time.
  const CloseFailure failure = closeAllUnits();
  platform::RestoreTerminalMode();
  if (failure.result) {
    FailIoStatement(failure.unitNumber, failure.fileName, failure.result.number, failure.result.systemError);
  }
  return 0;
}

}  // namespace qmr
