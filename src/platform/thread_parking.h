#pragma once
// Stopping the main thread for good from another thread, so that the
// console-control thread can close the units without the main thread
// writing into them afterwards. The main thread is parked in a signal
// handler that waits until the process ends; nothing else it was doing
// goes on.
#include <chrono>

namespace qmr::platform {

// The signal that parks the thread: the first real-time signal the C
// library leaves to programs. Nothing else in this program may use it.
int ParkingSignal();

// Installs the parking signal's handler and remembers the calling thread as
// the one to park. The signal sent by anyone but this process goes to
// ForwardSignalFromOutside. Returns false when the handler cannot be installed.
bool PrepareParking();

// Parks the remembered thread and waits, at most `patience`, until it is
// parked. Returns true once it is; false when nothing was prepared, when
// the caller is the remembered thread itself, or when it did not stop in
// time (then it may still be running).
bool ParkPreparedThread(std::chrono::milliseconds patience);

}  // namespace qmr::platform
