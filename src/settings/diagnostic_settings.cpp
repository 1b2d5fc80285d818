/*
 * Reads every switch and file name from the environment on each call, keeping nothing between
 * calls, so a changed variable affects the next message; BreakIfDebugged needs an attached
 * debugger or either switch.
 */
#include "settings/diagnostic_settings.h"

#include "platform/environment.h"
#include "platform/process_control.h"
#include "settings/switch_value.h"

namespace qmr {

namespace {

bool Switch(const char* name) { return SwitchIsOn(platform::GetEnvironmentVariable(name)); }

const char* FileName(const char* name) {
  const char* value = platform::GetEnvironmentVariable(name);
  // An empty value counts as unset, so callers get nullptr, never an empty file name.
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

bool DiagnosticDisplayDisabled() { return Switch("TRV_DISABLE_DIAGNOSTIC_DISPLAY"); }

bool StackTraceDisabled() { return Switch("TRV_DISABLE_STACK_TRACE"); }

bool VerboseStackTrace() {
  return Switch("TRV_ENABLE_VERBOSE_STACK_TRACE") || Switch("TBK_ENABLE_VERBOSE_STACK_TRACE");
}

const char* DiagnosticLogFile() { return FileName("TRV_DIAGNOSTIC_LOG_FILE"); }

const char* StandardErrorFile() { return FileName("TROV0"); }

void BreakIfDebugged() {
  if (platform::DebuggerAttached() || Switch("TRV_DEBUGGER_IS_PRESENT") ||
      Switch("TRV__IS_DEBUGGER_PRESENT")) {
    platform::RaiseBreakpoint();
  }
}

}  // namespace qmr
