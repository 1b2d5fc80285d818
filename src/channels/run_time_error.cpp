#include "channels/run_time_error.h"

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "channels/diagnostic_settings.h"
#include "channels/message_line.h"
#include "channels/message_text.h"
#include "channels/output_unit.h"
#include "channels/text_mode.h"
#include "channels/traceback.h"
#include "platform/diagnostic_output.h"
#include "platform/file_system.h"
#include "platform/process_control.h"
#include "platform/terminal.h"

namespace qmr {

namespace {

std::atomic<bool> g_tracebackContext{false};

// Guards the message buffers below; held only while one message is built
// and written, never while waiting for anything else.
std::mutex& ReportLock() {
  static std::mutex lock;
  return lock;
}

// Held, never released, by the thread that ends the process.
std::recursive_mutex& ProcessEndLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The message and its text-mode form live outside any stack: a message about
// memory running out must still get through, and the console-control
// thread's stack is no bigger than it needs to be.
MessageText g_message;
char g_displayBytes[TextModeCapacity(kMessageLimit)];

void RedirectStandardErrorOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const char* file = StandardErrorFile()) {
      // When the file cannot be opened the messages stay on the old stream.
      (void)platform::RedirectStandardError(file);
    }
  });
}

void Display(std::string_view text) {
  const std::size_t size = TextModeBytes(text, g_displayBytes);
  platform::WriteStandardError(g_displayBytes, size);
}

}  // namespace

void OpenTracebackContext() { g_tracebackContext = true; }

void CloseTracebackContext() { g_tracebackContext = false; }

void ClaimProcessEnd() { ProcessEndLock().lock(); }

void EndRun(int status, bool breakIfDebugged) {
  ClaimProcessEnd();
  // A unit that fails to close now changes nothing: the run ends with `status`.
  (void)closeAllUnits();
  CloseTracebackContext();
  platform::RestoreTerminalMode();
  if (breakIfDebugged) {
    BreakIfDebugged();
  }
  platform::EndProcess(status);
}

void ReportRunTimeError(int number, const MessageArguments& arguments) {
  const Severity severity = SeverityOf(number);
  if (severity == Severity::Severe) {
    // Before anything is written: a second ending (a console control event)
    // neither interleaves its message with this one nor closes the units
    // under it.
    ClaimProcessEnd();
  }
  RedirectStandardErrorOnce();
  {
    std::lock_guard guard(ReportLock());
    g_message.Clear();
    AppendMessageLine(g_message, number, arguments);
    if (severity >= Severity::Error && g_tracebackContext && !StackTraceDisabled()) {
      const std::size_t lineSize = g_message.Size();
      try {
        AppendCurrentTraceback(g_message, VerboseStackTrace());
      } catch (const std::bad_alloc&) {
        g_message.Truncate(lineSize);  // no memory to describe the frames: the message line alone
      }
    }
    if (const char* log = DiagnosticLogFile()) {
      (void)platform::AppendToFile(log, g_message.View().data(), g_message.Size());
    }
    if (!DiagnosticDisplayDisabled()) {
      Display(g_message.View());
    }
  }
  if (severity == Severity::Severe) {
    EndRun(number, /*breakIfDebugged=*/true);
  }
  if (severity == Severity::Error) {
    BreakIfDebugged();
  }
}

void FailIoStatement(std::int32_t unitNumber, std::string_view fileName, int number, int systemError) {
  if (SeverityOf(number) == Severity::Severe) {
    ClaimProcessEnd();  // the system-text line belongs to the ending message
  }
  RedirectStandardErrorOnce();
  if (systemError != 0) {
    const std::string line = "trovik: " + platform::SystemErrorText(systemError) + "\n";
    std::lock_guard guard(ReportLock());
    Display(line);
  }
  ReportRunTimeError(number, MessageArguments{unitNumber, fileName, {}});
}

}  // namespace qmr
