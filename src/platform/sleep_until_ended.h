#pragma once
// The calling thread gives up its processor for the rest of the process.
namespace qmr::platform {

// Sleeps until a signal ends the process. Signal handlers still run on this
// thread (a thread parked from another one stays parked), and signals that
// this thread blocks are still taken by the thread that waits for them; the
// signal mask is left as it is.
[[noreturn]] void SleepUntilEnded();

}  // namespace qmr::platform
