#include "run/run_time.h"

#include "platform/floating_point_control.h"
#include "platform/process_control.h"
#include "platform/processor_exceptions.h"
#include "platform/terminal.h"
#include "platform/write_signals.h"
#include "record_area/run_time_error_numbers.h"
#include "settings/channel_settings.h"
#include "units/output_unit.h"
#include "units/unit_closing.h"
#include "messages/traceback_context.h"
#include "run/control_events.h"
#include "run/run_end.h"
#include "run/run_time_error.h"

namespace qmr {

namespace {

int MessageNumberOf(platform::ProcessorException exception) {
  switch (exception) {
    case platform::ProcessorException::AccessViolation: return kExceptionAccessViolation;
    case platform::ProcessorException::StackOverflow: return kExceptionStackOverflow;
    case platform::ProcessorException::BusError: return kExceptionBusError;
    case platform::ProcessorException::IllegalInstruction: return kExceptionIllegalInstruction;
    case platform::ProcessorException::IntegerDivideByZero: return kExceptionIntegerDivideByZero;
    case platform::ProcessorException::ArithmeticTrap: return kExceptionArithmeticTrap;
  }
  return kExceptionAccessViolation;
}

void ReportSettingWarning(int number) { ReportRunTimeError(number, MessageArguments{}); }

void OnProcessorException(platform::ProcessorException exception, const void* instruction) {
  ReportProcessorException(MessageNumberOf(exception), instruction);
}

}  // namespace

void RunTimeInit(int, char**) {
  OpenTracebackContext();
  // Before the console control thread exists: the alternate stack is the
  // main thread's.
  (void)platform::InstallProcessorExceptionHandler(OnProcessorException);
  InstallConsoleControlHandler();
  platform::HandleWriteSignals();
  // TRV_NOERROR_DIALOGS is accepted and has nothing to switch off: no error
  // of this system ever shows a dialog on Linux.
  platform::ApplyRunTimeFloatingPointSettings(0);
  // The console unit needs no preparing: it is connected at its first use.
  SetSettingWarningReporter(ReportSettingWarning);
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
  const CloseFailure failure = CloseAllUnits();
  platform::RestoreTerminalMode();
  if (failure.result) {
    FailIoStatement(failure.unitNumber, failure.fileName, failure.result.number, failure.result.systemError);
  }
  return 0;
}

}  // namespace qmr
