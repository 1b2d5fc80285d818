#pragma once
// The window-close event as the console's writes and polls notice it.

namespace qmr {

// The terminal hung up (EIO or POLLHUP on its reads, writes or mode calls)
// and no hang-up signal may come for it: only a session's leader gets one.
// A closed window is the window-close event however it is noticed, so the
// process sends itself the hang-up signal and the run ends as it does on
// SIGHUP. Returns false when the hang-up signal is ignored (`nohup`): then
// the run goes on without its terminal.
bool RaiseWindowCloseEvent();

}  // namespace qmr
