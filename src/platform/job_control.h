#pragma once
// Job control in the key wait, as any full-screen terminal program keeps it:
// the terminal's mode is given back before the process stops (Ctrl+Z, a
// shell's `stop`) and switched again when it continues in the foreground.
#include <signal.h>

namespace qmr::platform {

// Holds SIGTSTP and SIGCONT blocked in the calling thread while it lives.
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

// Installs the handlers: on SIGTSTP the terminal's mode is given back
// (terminal.h) and the process stops by SIGTSTP itself, so its shell sees a
// job stopped from the terminal; on continuing, and on every SIGCONT, the
// mode is switched again when the process group is in the foreground. A
// SIGTSTP the process started with ignored stays ignored. Returns false
// when a handler could not be installed.
bool InstallJobControlHandlers();

}  // namespace qmr::platform
