#include "platform/job_control.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

#include "platform/terminal.h"

namespace qmr::platform {

namespace {

// The three stop requests a terminal's job control knows, and the signal
// that ends a stop.
constexpr int kStopRequests[] = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t JobControlSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : kStopRequests) sigaddset(&signals, signal);
  sigaddset(&signals, SIGCONT);
  return signals;
}

// Stops the process by `signal` itself, so that its shell sees the job
// stopped the way it was asked to, and returns once it has continued.
void StopBy(int signal) {
  // The stop is the signal's default action, taken with the handler set
  // aside: raised while blocked (the handler blocks it), it stops the
  // process the moment it is let through. A process group with no shell
  // left to continue it (orphaned) is not stopped: the system discards the
  // signal.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(signal, &stop, &ours);
  ::raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigset_t previous;
  ::pthread_sigmask(SIG_UNBLOCK, &only, &previous);
  // Continued (SIGCONT; its own handler runs once this one returns).
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::sigaction(signal, &ours, nullptr);
}

void OnStopRequest(int signal) {
  // SIGTTOU (and SIGTTIN) also come from the system when a mode change of
  // this thread finds the process out of the foreground. The change has not
  // been made: the call starts again once the process continues, and makes
  // it then, or stops it again while it is still in the background. Giving
  // the mode back or switching it again in the middle of that change would
  // race with it, so the process only stops, as it did before it had a
  // handler.
  if (TerminalModeChangeInProgress()) {
    StopBy(signal);
    return;
  }
  GiveBackTerminalMode();
  StopBy(signal);
  RetakeTerminalMode();
}

// A process stopped by SIGSTOP had no chance to give the mode back; the
// shell may have set its own meanwhile.
void OnContinue(int) { RetakeTerminalMode(); }

bool Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = JobControlSignals();
  // A console write or a mode call interrupted by the stop goes on after
  // it; the background wait's sleep is cut short all the same.
  action.sa_flags = SA_RESTART;
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

JobControlSignalsHeld::JobControlSignalsHeld() {
  const sigset_t signals = JobControlSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

JobControlSignalsHeld::~JobControlSignalsHeld() {
  // Only these are let through again: the caller may have blocked others
  // meanwhile (the control signals) and keeps them blocked.
  sigset_t release;
  sigemptyset(&release);
  for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
    if (sigismember(&previous_, signal) == 0) sigaddset(&release, signal);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &release, nullptr);
}

bool InstallJobControlHandlers() {
  bool installed = Install(SIGCONT, OnContinue);
  for (int signal : kStopRequests) {
    struct sigaction inherited {};
    const bool ignored = ::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
    if (!ignored) {
      installed = Install(signal, OnStopRequest) && installed;
    }
  }
  return installed;
}

}  // namespace qmr::platform
