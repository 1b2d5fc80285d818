#include "channels/run_time_error.h"

#include <atomic>
#include <chrono>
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
#include "platform/thread_parking.h"

namespace qmr {

namespace {

std::atomic<bool> g_tracebackContext{false};

// A return address into the routine that raised the failure being reported
// on this thread (see RaisingFrame), or nullptr.
thread_local const void* t_raisedAt = nullptr;

// Guards the message buffers below; held only while one message is built
// and written, never while waiting for anything else.
std::mutex& ReportLock() {
  static std::mutex lock;
  return lock;
}

// Held, never released, by the thread that ends the process. Timed: a
// processor exception does not wait for it for ever (the thread that holds
// it may itself be waiting for a lock the faulting thread holds).
std::recursive_timed_mutex& ProcessEndLock() {
  static std::recursive_timed_mutex lock;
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

// The messages of a failed halted closing, built and written the way
// FailIoStatement does at the normal finish (system text first, then the
// message line; no traceback, the context is closed by then), but from
// buffers of their own and without allocating: the main thread may be
// stopped inside the allocator.
MessageText g_closeMessage;
char g_closeDisplayBytes[TextModeCapacity(kMessageLimit)];

void WriteInPlace(std::string_view text, bool logged) {
  if (logged) {
    if (const char* log = DiagnosticLogFile()) {
      (void)platform::AppendToFile(log, text.data(), text.size());
    }
    if (DiagnosticDisplayDisabled()) {
      return;
    }
  }
  const std::size_t size = TextModeBytes(text, g_closeDisplayBytes);
  platform::WriteStandardError(g_closeDisplayBytes, size);
}

void ReportCloseFailureInPlace(const CloseFailure& failure) {
  if (failure.result.systemError != 0) {
    g_closeMessage.Clear();
    const char* text = platform::SystemErrorTextInPlace(failure.result.systemError);
    g_closeMessage.Append("trovik: ");
    g_closeMessage.Append(text != nullptr ? text : "Unknown error");
    g_closeMessage.Append("\n");
    WriteInPlace(g_closeMessage.View(), /*logged=*/false);
  }
  ReportRunTimeErrorInPlace(failure.result.number,
                            MessageArguments{failure.unitNumber, failure.fileName, {}});
}

// Long enough for a traceback of a deep stack with line lookup; a copy that
// takes longer is stuck on a lock and is given up.
constexpr int kFaultTracebackPatienceMs = 10000;

}  // namespace

void OpenTracebackContext() { g_tracebackContext = true; }

void CloseTracebackContext() { g_tracebackContext = false; }

namespace {
std::atomic<bool> g_processEndClaimed{false};
}  // namespace

void ClaimProcessEnd() {
  ProcessEndLock().lock();
  g_processEndClaimed.store(true);
}

bool ProcessEndClaimed() { return g_processEndClaimed.load(); }

bool TryClaimProcessEnd(AbortDeadline giveUpAt) {
  if (!ProcessEndLock().try_lock_until(giveUpAt)) {
    return false;
  }
  g_processEndClaimed.store(true);
  return true;
}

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

namespace {
// Whether HaltOtherWork took the unit lock, for CloseHaltedRun.
std::atomic<bool> g_unitsHalted{false};
}  // namespace

bool HaltOtherWork(AbortDeadline giveUpAt) {
  // Proof that nothing after this waits for the main thread: the unit lock
  // is taken first, so the main thread cannot be stopped holding it; the
  // main thread is then stopped by a signal whose handler only waits
  // (thread_parking), wherever it is, possibly inside the allocator or the
  // dynamic loader with their locks held. What follows uses only this
  // lock, buffers that already exist, plain system calls (writing,
  // truncating, closing and removing files, the terminal's mode, signals,
  // _exit) and lock-free atomics, so it cannot wait for any lock of the
  // stopped thread. The main thread is stopped at all because it builds the
  // record in progress outside the unit lock (its buffer only moves under
  // the lock): it must not touch the units while they are closed.
  //
  // The wait for the lock is bounded: a write to a pipe, FIFO or terminal
  // that nobody drains keeps it held for ever. Without the lock the main
  // thread is still stopped (the signal interrupts such a write), but the
  // units are left alone: their state is that of a write cut short, and
  // writing what they hold could repeat or split a record.
  const bool halted = UnitLock().try_lock_until(giveUpAt);
  g_unitsHalted.store(halted);
  // When the main thread does not park (it is stopped by a tracer, or runs
  // a handler that blocks every signal: a processor exception's, which ends
  // the run itself), the closing still goes on, and that is safe because of
  // the lock, not of the parking: every change of a unit that the closing
  // reads (its held records and where they end, its buffer's address and size,
  // its handle, whether it is connected) is made under the unit lock, which
  // this thread now keeps until the process is gone. Without the lock the
  // main thread can only fill the record in progress, past the held
  // records, in a buffer the closing never frees; its next emission then
  // waits on the lock for good, and the process ends under it.
  (void)platform::ParkPreparedThread(std::chrono::seconds(1));
  return halted;
}

CloseFailure CloseHaltedRun() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) {
    return {};
  }
  CloseFailure failure;
  if (g_unitsHalted.load()) {
    failure = CloseUnitsInPlace();
  }
  // Otherwise the unit lock's holder was blocked in a write for the whole
  // patience, which a disk file never does: only a pipe, FIFO or terminal
  // write waits that long. A result file on disk therefore holds what its
  // last whole write left, whole records; what was held in memory is lost
  // with the process.
  CloseTracebackContext();
  platform::RestoreTerminalMode();
  return failure;
}

void EndHaltedRun(int status, bool breakIfDebugged, CloseFailureEffect closeFailure) {
  const CloseFailure failure = CloseHaltedRun();
  if (failure.result && closeFailure == CloseFailureEffect::Reported) {
    ReportCloseFailureInPlace(failure);
    status = failure.result.number;
  }
  if (breakIfDebugged) {
    BreakIfDebugged();
  }
  platform::EndProcess(status);
}

void ReportRunTimeErrorInPlace(int number, const MessageArguments& arguments) {
  RedirectStandardErrorOnce();
  g_closeMessage.Clear();
  AppendMessageLine(g_closeMessage, number, arguments);
  WriteInPlace(g_closeMessage.View(), /*logged=*/true);
}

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
  RedirectStandardErrorOnce();
  g_faultMessage.Clear();
  AppendMessageLine(g_faultMessage, number, MessageArguments{});
  const std::size_t lineSize = g_faultMessage.Size();
  bool delivered = false;
  if (g_tracebackContext && !StackTraceDisabled()) {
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
  RedirectStandardErrorOnce();
  {
    std::lock_guard guard(ReportLock());
    g_message.Clear();
    AppendMessageLine(g_message, number, arguments);
    if (severity >= Severity::Error && g_tracebackContext && !StackTraceDisabled()) {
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
  RedirectStandardErrorOnce();
  if (systemError != 0) {
    const std::string line = "trovik: " + platform::SystemErrorText(systemError) + "\n";
    std::lock_guard guard(ReportLock());
    Display(line);
  }
  ReportRunTimeError(number, MessageArguments{unitNumber, fileName, {}});
}

}  // namespace qmr
