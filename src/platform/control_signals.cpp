#include "platform/control_signals.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

#include "platform/thread_parking.h"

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

bool AtDefault(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

// The other signals whose default action ends the process: left to it, they
// would end the run with the terminal still in the key wait's mode.
void AddOtherEndingSignals(sigset_t& signals) {
  for (int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGPWR, SIGSTKFLT}) {
    if (AtDefault(signal)) sigaddset(&signals, signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (signal != ParkingSignal() && AtDefault(signal)) sigaddset(&signals, signal);
  }
}

void* WaitForControlSignals(void*) {
  for (;;) {
    int signal = 0;
    if (::sigwait(&g_waiter.signals, &signal) != 0) {
      continue;
    }
    switch (signal) {
      case SIGINT: g_waiter.handler(ControlSignal::Interrupt, signal); break;
      case SIGQUIT: g_waiter.handler(ControlSignal::Quit, signal); break;
      case SIGHUP: g_waiter.handler(ControlSignal::Hangup, signal); break;
      default: g_waiter.handler(ControlSignal::Terminate, signal); break;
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
  AddOtherEndingSignals(g_waiter.signals);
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
