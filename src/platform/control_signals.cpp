#include "platform/control_signals.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace qmr::platform {

namespace {

struct Waiter {
  sigset_t signals;
  ControlSignalHandler handler;
};

Waiter g_waiter;

bool InheritedAsIgnored(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void* WaitForControlSignals(void*) {
  for (;;) {
    int signal = 0;
    if (::sigwait(&g_waiter.signals, &signal) != 0) {
      continue;
    }
    switch (signal) {
      case SIGINT: g_waiter.handler(ControlSignal::Interrupt); break;
      case SIGQUIT: g_waiter.handler(ControlSignal::Quit); break;
      case SIGHUP: g_waiter.handler(ControlSignal::Hangup); break;
      case SIGTERM: g_waiter.handler(ControlSignal::Terminate); break;
      default: break;
    }
  }
  return nullptr;
}

}  // namespace

bool StartControlSignalThread(ControlSignalHandler handler) {
  g_waiter.handler = handler;
  sigemptyset(&g_waiter.signals);
  for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
    if (!InheritedAsIgnored(signal)) {
      sigaddset(&g_waiter.signals, signal);
    }
  }
  sigset_t previous;
  if (::pthread_sigmask(SIG_BLOCK, &g_waiter.signals, &previous) != 0) {
    return false;
  }
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int created = ::pthread_create(&thread, &attributes, WaitForControlSignals, nullptr);
  ::pthread_attr_destroy(&attributes);
  if (created != 0) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  }
  return true;
}

bool InterruptPending() {
  sigset_t pending;
  return ::sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1;
}

}  // namespace qmr::platform
