#pragma once
// Numbered run-time errors: the message line, the traceback, and the end of
// the run for severe errors.
//
// A message goes, as one piece of text, to the log file named by
// TRV_DIAGNOSTIC_LOG_FILE (as built) and to the standard error stream (in its
// text-mode form, each LF as CR LF) unless TRV_DISABLE_DIAGNOSTIC_DISPLAY
// says otherwise. TROV0 moves the standard error stream to a file before the
// run's first message.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "channels/output_unit.h"

namespace qmr {

enum class Severity : std::uint8_t { None = 0, Info = 1, Warning = 2, Error = 3, Severe = 4 };

// What a catalog text's placeholders are filled with: %d the unit number,
// %s the unit's file name or, for messages about no unit, `text`.
struct MessageArguments {
  std::int32_t unitNumber = 0;
  std::string_view fileName;
  std::string_view text;
};

// Writes the message of `number` (severity from the catalog); errors and
// severe errors get a traceback of the calling thread while the traceback
// context is open. A severe error closes all units and ends the process with
// `number` as its status.
void ReportRunTimeError(int number, const MessageArguments& arguments);

// The failure path of an open or write statement: the system's text for
// `systemError` first (when nonzero, and whatever the display switch says;
// never logged), then the message for the unit.
void FailIoStatement(std::int32_t unitNumber, std::string_view fileName, int number, int systemError);

// Names the routine that raised a failure, for the traceback: while one
// lives, a traceback on this thread starts at the frame `returnAddress`
// points into, leaving out the reporting frames below it. Reporting helpers
// create one first thing with __builtin_return_address(0) (and are kept out
// of line); when helpers nest, the outermost one names the routine.
class RaisingFrame {
 public:
  explicit RaisingFrame(const void* returnAddress);
  ~RaisingFrame();
  RaisingFrame(const RaisingFrame&) = delete;
  RaisingFrame& operator=(const RaisingFrame&) = delete;

 private:
  bool outermost_;
};

// The traceback context: open from the run-time initialisation until the
// finish begins. Messages reported while it is closed carry no traceback.
void OpenTracebackContext();
void CloseTracebackContext();

// Claims the end of the process for the calling thread, for good: every
// other thread that tries to end it (a severe error, a console control event,
// the finish) then waits here until the process is gone. Can be claimed more
// than once by the same thread.
void ClaimProcessEnd();

// How long an abort path waits for a lock another thread holds (the unit
// lock, the process end) before it ends the run without it: long enough for
// any write to a disk file to finish. Only a write to a pipe, FIFO or
// terminal that nobody drains (a stalled reader, a terminal stopped with
// Ctrl+S) keeps a lock longer, and such a write may never finish.
// One abort path shares one such deadline among all its waits.
inline constexpr std::chrono::milliseconds kAbortPatience{2000};
using AbortDeadline = std::chrono::steady_clock::time_point;
inline AbortDeadline AbortDeadlineFromNow() { return std::chrono::steady_clock::now() + kAbortPatience; }

// True once a thread has claimed the process end.
bool ProcessEndClaimed();

// ClaimProcessEnd for an abort path, waiting at most until `giveUpAt`. False
// when another thread keeps the claim that long: it may be blocked writing
// its own ending message, holding the message's lock; the caller then ends
// the process itself, without a message.
bool TryClaimProcessEnd(AbortDeadline giveUpAt);

// The abnormal end: closes all units, closes the traceback context, restores
// the terminal, stops in a debugger when `breakIfDebugged` and one is
// attached, and ends the process with `status`. Claims the process end first.
[[noreturn]] void EndRun(int status, bool breakIfDebugged);

// The first half of an end that may not wait for the rest of the process:
// takes the unit lock for good (after a record emission in progress, if
// any, waiting at most until `giveUpAt`) and stops the main thread where it
// is, unless the caller is the main thread. From here on the caller may not
// allocate, free, or call anything that takes the allocator's or the
// dynamic loader's locks: the main thread may have been stopped holding
// them. Returns false when the unit lock did not come in time; the units
// are then left as they are (see CloseHaltedRun).
bool HaltOtherWork(AbortDeadline giveUpAt);

// The second half's closing: closes the units in place (held bytes written,
// nothing freed) when HaltOtherWork took the unit lock, closes the traceback
// context and restores the terminal. Once per process: a second call (a
// fault inside the first) returns at once, so no held byte is written twice.
// Returns the first failure of the closing, as closeAllUnits does.
CloseFailure CloseHaltedRun();

// What a failure of the halted closing does to the end of the run.
enum class CloseFailureEffect {
  Ignored,   // the run ends with its own status all the same
  Reported,  // its message (as at the normal finish) and its number as the status
};

// The second half: CloseHaltedRun, then a stop in a debugger when
// `breakIfDebugged` and one is attached or claimed, and the end of the
// process with `status` without exit handlers (or with the closing's
// failure, see CloseFailureEffect).
[[noreturn]] void EndHaltedRun(int status, bool breakIfDebugged,
                               CloseFailureEffect closeFailure = CloseFailureEffect::Ignored);

// The message line of `number` (no traceback), written and logged from
// buffers of its own without allocating or taking a lock: for an end that
// runs in signal context on a thread that may be stopped anywhere.
void ReportRunTimeErrorInPlace(int number, const MessageArguments& arguments);

// A processor exception, called in signal context on the faulting thread:
// writes the severe message `number` (a "Program Exception - " entry), with
// the traceback where one can be produced, and ends the run as a severe
// error does. Nothing in it waits for a lock the faulting thread may hold:
// the traceback, which needs the allocator, is produced in a copy of the
// process that is given up on when it does not finish.
// `instruction`, the faulting instruction's address (or nullptr), is where
// the traceback begins.
[[noreturn]] void ReportProcessorException(int number, const void* instruction);

}  // namespace qmr
