/*
 * Stores one atomic forwarder pointer, which ForwardSignalFromOutside reads in signal context,
 * ending the process by the signal when it is null.
 */
#include "platform/signal_forwarding.h"

#include <atomic>

#include "platform/process_control.h"

namespace qmr::platform {

namespace {

std::atomic<SignalForwarder> g_forwarder{nullptr};
// Being lock-free, the load in a handler takes no lock.
static_assert(std::atomic<SignalForwarder>::is_always_lock_free, "read in a signal handler");

}  // namespace

void SetSignalForwarder(SignalForwarder forwarder) { g_forwarder.store(forwarder); }

void ForwardSignalFromOutside(int signal) {
  if (const SignalForwarder forwarder = g_forwarder.load()) {
    forwarder(signal);
    return;
  }
  EndProcessBySignal(signal);
}

}  // namespace qmr::platform
