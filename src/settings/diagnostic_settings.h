#pragma once
// The environment switches of run-time messages. Each is read when a message
// is reported (a run reports at most a few), so a message always follows the
// environment the process has.
namespace qmr {

// TRV_DISABLE_DIAGNOSTIC_DISPLAY switched on (switch_value.h): nothing on the
// standard error stream but the system-text lines.
bool DiagnosticDisplayDisabled();

// TRV_DISABLE_STACK_TRACE switched on (switch_value.h): no traceback after the
// message line.
bool StackTraceDisabled();

// TRV_ENABLE_VERBOSE_STACK_TRACE or TBK_ENABLE_VERBOSE_STACK_TRACE switched on
// (switch_value.h): the traceback as a block of labelled lines per frame.
bool VerboseStackTrace();

// TRV_DIAGNOSTIC_LOG_FILE: the file every message is also appended to, or
// nullptr when unset or empty.
const char* DiagnosticLogFile();

// TROV0: the file the standard error stream is reopened on (in append mode)
// before the run's first message, or nullptr when unset or empty.
const char* StandardErrorFile();

// Raises the breakpoint when a debugger (any tracer) is attached to the
// process, or TRV_DEBUGGER_IS_PRESENT or TRV__IS_DEBUGGER_PRESENT reads as
// true. The breakpoint is harmless where nobody stops on it: the run goes on
// to its own status.
void BreakIfDebugged();

}  // namespace qmr
