#include "platform/job_control.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

#include "platform/terminal.h"

namespace qmr::platform {

namespace {

sigset_t JobControlSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  return signals;
}

void OnStopRequest(int) {
  GiveBackTerminalMode();
  // The stop itself is SIGTSTP's default action, taken with the handler
  // set aside: raised while blocked (this handler blocks it), it stops the
  // process the moment it is let through, and the shell reports the job as
  // stopped from the terminal. A process group with no shell left to
  // continue it (orphaned) is not stopped: the system discards the signal.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  ::raise(SIGTSTP);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t previous;
  ::pthread_sigmask(SIG_UNBLOCK, &tstp, &previous);
  // Continued (SIGCONT; its own handler runs once this one returns).
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  RetakeTerminalMode();
}

// A process stopped by SIGSTOP, SIGTTOU or SIGTTIN had no chance to give
// the mode back; the shell may have set its own meanwhile.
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
  // Only these two are let through again: the caller may have blocked
  // others meanwhile (the control signals) and keeps them blocked.
  sigset_t release;
  sigemptyset(&release);
  for (int signal : {SIGTSTP, SIGCONT}) {
    if (sigismember(&previous_, signal) == 0) sigaddset(&release, signal);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &release, nullptr);
}

bool InstallJobControlHandlers() {
  struct sigaction inherited {};
  const bool stopIgnored = ::sigaction(SIGTSTP, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
  bool installed = Install(SIGCONT, OnContinue);
  if (!stopIgnored) {
    installed = Install(SIGTSTP, OnStopRequest) && installed;
  }
  return installed;
}

}  // namespace qmr::platform
