#pragma once
// Numbered run-time errors: the message line and the traceback; a severe
// error ends the run (run_end.h).
//
// A message goes, as one piece of text, to the log file named by
// TRV_DIAGNOSTIC_LOG_FILE (as built) and to the standard error stream (in its
// text-mode form, each LF as CR LF) unless TRV_DISABLE_DIAGNOSTIC_DISPLAY
// says otherwise. TROV0 moves the standard error stream to a file before the
// run's first message.
#include <cstdint>
#include <string_view>

#include "messages/message_arguments.h"

namespace qmr {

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
