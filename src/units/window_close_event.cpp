/*
 * Forwards the window-close event to the platform's self-sent hang-up.
 */
#include "units/window_close_event.h"

#include "platform/hangup_signal.h"

namespace qmr {

bool RaiseWindowCloseEvent() { return platform::RaiseOwnHangup(); }

}  // namespace qmr
