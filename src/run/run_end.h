#pragma once
// The end of the run: who may end the process, and how an end that cannot
// wait for the rest of the process stops it and closes the units in place.
//
// Every road that ends a run (a severe error, a console control event, an
// ending signal, a processor exception, the finish) first claims the end,
// so that only one of them closes the units and names the status.
#include "units/abort_patience.h"
#include "units/output_unit.h"
#include "units/unit_closing.h"

namespace qmr {

// Claims the end of the process for the calling thread, for good: every
// other thread that tries to end it (a severe error, a console control event,
// the finish) then waits here until the process is gone. Can be claimed more
// than once by the same thread.
void ClaimProcessEnd();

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
// any, waiting at most until `giveUpAt`; the lock rule is in record_area.h)
// and stops the main thread where it is, unless the caller is the main
// thread. From here on the caller may not
// allocate, free, or call anything that takes the allocator's or the
// dynamic loader's locks: the main thread may have been stopped holding
// them. Returns false when the unit lock did not come in time; the units
// are then left as they are (see CloseHaltedRun).
bool HaltOtherWork(AbortDeadline giveUpAt);

// The second half's closing: closes the units in place (held bytes written,
// nothing freed) when HaltOtherWork took the unit lock, closes the traceback
// context and restores the terminal. Once per process: a second call (a
// fault inside the first) returns at once, so no held byte is written twice.
// Returns the first failure of the closing, as CloseAllUnits does.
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

}  // namespace qmr
