#pragma once
// Job control in the key wait, as any full-screen terminal program keeps it:
// the terminal's mode is given back before the process stops (Ctrl+Z, a
// shell's `stop`, kill -TTIN or -TTOU) and switched again when it continues
// in the foreground.
#include <signal.h>

namespace qmr::platform {

// Holds SIGTSTP, SIGTTIN, SIGTTOU and SIGCONT blocked in the calling thread
// while it lives.
// A thread created meanwhile keeps them blocked for good, so that only the
// thread that switches the terminal's mode runs their handlers.
class JobControlSignalsHeld {
 public:
  JobControlSignalsHeld();
  ~JobControlSignalsHeld();
  JobControlSignalsHeld(const JobControlSignalsHeld&) = delete;
  JobControlSignalsHeld& operator=(const JobControlSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Installs the handlers: on SIGTSTP, SIGTTIN or SIGTTOU (Ctrl+Z, or any of
// them sent with kill) the terminal's mode is given back (terminal.h) and
// the process stops by that signal itself, so its shell sees the job
// stopped as it was asked; on continuing, and on every SIGCONT, the mode is
// switched again when the process group is in the foreground. A SIGTTOU
// the system sends for a mode change made from the background stops the
// process as before, and the change is made once it continues in the
// foreground. A stop signal the process started with ignored stays
// ignored. Returns false when a handler could not be installed.
bool InstallJobControlHandlers();

}  // namespace qmr::platform
