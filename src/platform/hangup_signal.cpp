/*
 * Looks up how SIGHUP is currently handled, then sends the process one SIGHUP unless the signal is
 * ignored.
 */
#include "platform/hangup_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace qmr::platform {

bool RaiseOwnHangup() {
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
    return false;
  }
  // Later calls still return true but send nothing more.
  static std::atomic<bool> raised{false};
  if (!raised.exchange(true)) {
    ::kill(::getpid(), SIGHUP);
  }
  return true;
}

}  // namespace qmr::platform
