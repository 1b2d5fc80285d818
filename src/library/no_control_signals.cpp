// The records library's side of the unit lock's signal deferral.
//
// The unit lock (channels/unit_mutex) holds back qmr's control signals while
// a unit changes, because qmr may handle them in place on the thread that
// holds the lock. A program that links qmr::records handles none of them:
// nothing in the library installs a handler, starts the control thread or
// reads the console. So there is nothing to hold back, and the library links
// this file in place of platform/control_signals.cpp, which would bring the
// handlers, the control thread and their process-wide state into the user's
// program. The memory-backed record areas take no lock at all.
#include "platform/control_signals.h"

namespace qmr::platform {

void DeferControlSignals() {}
void ResumeControlSignals() {}

}  // namespace qmr::platform
