#include "run/run_time_error.h"

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "platform/diagnostic_output.h"
#include "platform/file_system.h"
#include "platform/process_control.h"
#include "settings/diagnostic_settings.h"
#include "messages/in_place_message.h"
#include "messages/message_line.h"
#include "messages/message_text.h"
#include "messages/text_mode.h"
#include "messages/traceback.h"
#include "messages/traceback_context.h"
#include "run/run_end.h"

namespace qmr {

namespace {

// A return address into the routine that raised the failure being reported
// on this thread (see RaisingFrame), or nullptr.
thread_local const void* t_raisedAt = nullptr;

// Guards the message buffers below; held only while one message is built
// and written, never while waiting for anything else.
std::mutex& ReportLock() {
  static std::mutex lock;
  return lock;
}

// The message and its text-mode form live outside any stack: a message about
// memory running out must still get through, and the console-control
// thread's stack is no bigger than it needs to be.
MessageText g_message;
char g_displayBytes[TextModeCapacity(kMessageLimit)];

void Display(std::string_view text) {
  const std::size_t size = TextModeBytes(text, g_displayBytes);
  platform::WriteStandardError(g_displayBytes, size);
}

// The message of a processor exception has buffers of its own: the fault
// may have struck while another message was being built.
MessageText g_faultMessage;
char g_faultDisplayBytes[TextModeCapacity(kMessageLimit)];
bool g_faultTracebackVerbose = false;
const void* g_faultInstruction = nullptr;
std::atomic<int> g_faultEntries{0};
std::atomic<int> g_faultNumber{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

void DeliverFaultMessage() {
  if (const char* log = DiagnosticLogFile()) {
    (void)platform::AppendToFile(log, g_faultMessage.View().data(), g_faultMessage.Size());
  }
  if (!DiagnosticDisplayDisabled()) {
    const std::size_t size = TextModeBytes(g_faultMessage.View(), g_faultDisplayBytes);
    platform::WriteStandardError(g_faultDisplayBytes, size);
  }
}

// Runs in the copy of the process: the walk and the symbol lookup allocate,
// and the faulting thread may have been inside the allocator.
void DeliverFaultMessageWithTraceback() {
  try {
    AppendCurrentTraceback(g_faultMessage, g_faultTracebackVerbose, g_faultInstruction,
                           /*startIsInterrupted=*/true);
  } catch (const std::bad_alloc&) {
    platform::EndProcess(1);  // the parent writes the message line alone
  }
  DeliverFaultMessage();
}

// Long enough for a traceback of a deep stack with line lookup; a copy that
// takes longer is stuck on a lock and is given up.
constexpr int kFaultTracebackPatienceMs = 10000;

}  // namespace

void ReportProcessorException(int number, const void* instruction) {
  const int entry = g_faultEntries.fetch_add(1);
  if (entry > 0) {
    // A fault while the first one was being reported ends the run with the
    // first one's status: after a fault in the message or the traceback the
    // units are still closed; after one in the closing itself, not even that.
    // The first fault may not have stored its number yet; then this one's
    // stands in, never 0.
    const int stored = g_faultNumber.load();
    const int first = stored != 0 ? stored : number;
    if (entry == 1) {
      (void)HaltOtherWork(AbortDeadlineFromNow());
      EndHaltedRun(first, /*breakIfDebugged=*/false);
    }
    platform::EndProcess(first);
  }
  g_faultNumber.store(number);
  // A thread already ending the run may be waiting for the unit lock that
  // the faulting thread holds: after a while, go on without the claim.
  (void)TryClaimProcessEnd(AbortDeadlineFromNow());
  PrepareMessageStream();
  g_faultMessage.Clear();
  AppendMessageLine(g_faultMessage, number, MessageArguments{});
  const std::size_t lineSize = g_faultMessage.Size();
  bool delivered = false;
  if (TracebackContextOpen() && !StackTraceDisabled()) {
    g_faultTracebackVerbose = VerboseStackTrace();
    g_faultInstruction = instruction;
    delivered = platform::RunInProcessCopy(DeliverFaultMessageWithTraceback, kFaultTracebackPatienceMs);
  }
  if (!delivered) {
    g_faultMessage.Truncate(lineSize);
    DeliverFaultMessage();
  }
  (void)HaltOtherWork(AbortDeadlineFromNow());
  EndHaltedRun(number, /*breakIfDebugged=*/true);
}

RaisingFrame::RaisingFrame(const void* returnAddress) : outermost_(t_raisedAt == nullptr) {
  if (outermost_) t_raisedAt = returnAddress;
}

RaisingFrame::~RaisingFrame() {
  if (outermost_) t_raisedAt = nullptr;
}

__attribute__((noinline)) void ReportRunTimeError(int number, const MessageArguments& arguments) {
  const RaisingFrame raising(__builtin_return_address(0));
  const Severity severity = SeverityOf(number);
  if (severity == Severity::Severe) {
    // Before anything is written: a second ending (a console control event)
    // neither interleaves its message with this one nor closes the units
    // under it.
    ClaimProcessEnd();
  }
  PrepareMessageStream();
  {
    std::lock_guard guard(ReportLock());
    g_message.Clear();
    AppendMessageLine(g_message, number, arguments);
    if (severity >= Severity::Error && TracebackContextOpen() && !StackTraceDisabled()) {
      const std::size_t lineSize = g_message.Size();
      try {
        AppendCurrentTraceback(g_message, VerboseStackTrace(), t_raisedAt);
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

__attribute__((noinline)) void FailIoStatement(std::int32_t unitNumber, std::string_view fileName, int number,
                                               int systemError) {
  const RaisingFrame raising(__builtin_return_address(0));
  if (SeverityOf(number) == Severity::Severe) {
    ClaimProcessEnd();  // the system-text line belongs to the ending message
  }
  PrepareMessageStream();
  if (systemError != 0) {
    const std::string line = "trovik: " + platform::SystemErrorText(systemError) + "\n";
    std::lock_guard guard(ReportLock());
    Display(line);
  }
  ReportRunTimeError(number, MessageArguments{unitNumber, fileName, {}});
}

}  // namespace qmr
