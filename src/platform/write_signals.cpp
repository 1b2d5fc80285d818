#include "platform/write_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/signal_forwarding.h"

namespace qmr::platform {

namespace {

// The kernel sends both to the writing process without details (a plain
// send_sig): the code reads as a kill's, SI_USER, and the sender as this
// very process. A signal that really was sent with kill names its sender,
// another process (or 0 from another pid namespace), or comes queued
// (SI_QUEUE) or aimed at a thread (SI_TKILL); nothing in this program sends
// these two to itself.
bool FromOwnWrite(const siginfo_t* info) {
  return info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid();
}

void OnWriteSignal(int signal, siginfo_t* info, void*) {
  if (FromOwnWrite(info)) {
    return;
  }
  ForwardSignalFromOutside(signal);
}

}  // namespace

void HandleWriteSignals() {
  struct sigaction action {};
  action.sa_sigaction = OnWriteSignal;
  sigemptyset(&action.sa_mask);
  // A kill that lands in another system call of the thread is passed on
  // and the call goes on, rather than failing with EINTR.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  for (int signal : {SIGXFSZ, SIGPIPE}) {
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && (inherited.sa_flags & SA_SIGINFO) == 0 &&
        inherited.sa_handler == SIG_IGN) {
      continue;
    }
    (void)::sigaction(signal, &action, nullptr);
  }
}

}  // namespace qmr::platform
