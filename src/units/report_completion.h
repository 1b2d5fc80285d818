#pragma once
// Whether the report was complete when Ctrl+C came: decided once, by the
// last console line's emission or by the interrupt, whichever comes first.
#include "units/abort_patience.h"

namespace qmr {

// Brackets the statement that completes the report (the last console line):
// the report is complete when the console unit has written that line whole,
// and from then on Ctrl+C ends the run with status 0. The line's emission
// notes it under the unit lock, and a Ctrl+C decides under that lock too, so
// the status matches what was written: 0 only after the whole line went out;
// 130 for an event that came before it, even when the line still goes out (an
// interrupt already waiting as the statement starts counts as before). No
// lock is held across the statement itself, so a failure of the line is
// reported like any other.
class ReportCompletion {
 public:
  ReportCompletion();
  ~ReportCompletion();
  ReportCompletion(const ReportCompletion&) = delete;
  ReportCompletion& operator=(const ReportCompletion&) = delete;
};

// Called by the console unit's emission, under the unit lock, when a record
// went out whole: inside a ReportCompletion, the report is then complete.
void NoteConsoleRecordWritten();

// Notes that an interrupt has come (taken by the control thread, or found
// waiting before that thread exists): a statement that completes the report
// and starts after this no longer completes it.
void NoteInterruptArrived();

// True when the run is to end as interrupted (status 130). While the report
// is running this waits for the unit lock: the last console line may be
// going out under it, and its emission decides. It waits at most until
// `giveUpAt`: a console write that blocks that long (a stalled pipe, a
// terminal stopped with Ctrl+S) has not gone out whole, so the report is
// not complete and the interrupt came before it. `unitLockStuck` is set
// when the wait gave up.
bool InterruptedBeforeTheReportWasComplete(AbortDeadline giveUpAt, bool& unitLockStuck);

// The same decision in signal context on the main thread, between two
// changes of a unit (the unit lock defers the signals): no emission can be
// in progress, so there is nothing to wait for.
bool InterruptedBeforeTheReportWasCompleteInPlace();

}  // namespace qmr
