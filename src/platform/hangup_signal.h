#pragma once
// The hang-up signal for a terminal that went away without sending it.
namespace qmr::platform {

// Sends the process its own SIGHUP, once, as the system sends it to a
// session's leader when the terminal hangs up (a process started by a
// script or any other wrapper is not the leader and gets nothing): the run
// then ends exactly as a hang-up signal ends it. Returns false, sending
// nothing, when SIGHUP is ignored (`nohup`, `trap '' HUP`).
bool RaiseOwnHangup();

}  // namespace qmr::platform
