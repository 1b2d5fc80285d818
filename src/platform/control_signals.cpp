#include "platform/control_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <initializer_list>

#include "platform/process_control.h"
#include "platform/signal_forwarding.h"
#include "platform/thread_parking.h"

namespace qmr::platform {

namespace {

struct Waiter {
  sigset_t signals;  // the signals the thread takes (or the in-place handler)
  ControlSignalHandler handler;
  ControlSignalHandler inPlace;
  pthread_t thread;
};

Waiter g_waiter;
std::atomic<bool> g_threadRunning{false};
std::atomic<bool> g_handledInPlace{false};

// The thread's stack: the message, its traceback and the closing of the
// units, with room to spare. Set explicitly: by default it would be the
// stack limit, which fails the thread's creation when the limit is huge
// (ulimit -s of many gigabytes) or the address space small, and overflows
// at once when it is a few kilobytes.
constexpr std::size_t kThreadStackSize = 1024 * 1024;

// A fault of the thread itself (its stack overflowing) is reported like any
// other processor exception; the handler runs on this stack.
constexpr std::size_t kAlternateStackSize = 128 * 1024;
alignas(16) char g_alternateStack[kAlternateStackSize];

bool InheritedAsIgnored(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool AtDefault(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

// Every signal whose default action ends the process and that nothing else
// in it handles: left to that action, it would end the run with the
// terminal still in the key wait's mode and the held records unwritten.
void AddWaitedSignals(sigset_t& signals) {
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
    if (!InheritedAsIgnored(signal)) sigaddset(&signals, signal);
  }
  for (int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGPWR, SIGSTKFLT,
                     SIGABRT, SIGSYS, SIGTRAP}) {
    if (AtDefault(signal)) sigaddset(&signals, signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (signal != ParkingSignal() && AtDefault(signal)) sigaddset(&signals, signal);
  }
}

void Dispatch(ControlSignalHandler handler, int signal) {
  switch (signal) {
    case SIGINT: handler(ControlSignal::Interrupt, signal); break;
    case SIGQUIT: handler(ControlSignal::Quit, signal); break;
    case SIGHUP: handler(ControlSignal::Hangup, signal); break;
    default: handler(ControlSignal::Terminate, signal); break;
  }
}

// A signal sent from outside that landed on another handler comes to the
// thread as the parking signal queued by this process, its number as the
// value; the thread alone has the parking signal blocked, so it takes it
// with the others.
void ForwardToTheThread(int signal) {
  sigval value{};
  value.sival_int = signal;
  if (::pthread_sigqueue(g_waiter.thread, ParkingSignal(), value) != 0) {
    // The queue is full (the pending-signal limit): end here, as without
    // the thread.
    if (g_waiter.inPlace != nullptr) {
      Dispatch(g_waiter.inPlace, signal);
    }
    EndProcessBySignal(signal);
  }
}

void ForwardInPlace(int signal) { Dispatch(g_waiter.inPlace, signal); }

void* WaitForControlSignals(void*) {
  stack_t stack{};
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof g_alternateStack;
  (void)::sigaltstack(&stack, nullptr);
  sigset_t taken = g_waiter.signals;
  sigaddset(&taken, ParkingSignal());
  for (;;) {
    siginfo_t info{};
    const int signal = ::sigwaitinfo(&taken, &info);
    if (signal < 0) {
      continue;
    }
    const int forwarded = info.si_value.sival_int;
    if (signal == ParkingSignal() && info.si_code == SI_QUEUE && info.si_pid == ::getpid() && forwarded > 0 &&
        forwarded < NSIG) {
      Dispatch(g_waiter.handler, forwarded);
    } else {
      Dispatch(g_waiter.handler, signal);  // the parking signal too, sent to this thread from outside
    }
  }
  return nullptr;
}

void OnSignalInPlace(int signal, siginfo_t*, void*) { Dispatch(g_waiter.inPlace, signal); }

std::atomic<bool> g_heldFromStart{false};
sigset_t g_heldSignals;
sigset_t g_inheritedMask;

thread_local int t_deferrals = 0;
thread_local sigset_t t_maskBeforeDeferral;

}  // namespace

bool StartControlSignalThread(ControlSignalHandler handler, ControlSignalHandler inPlace) {
  g_waiter.handler = handler;
  g_waiter.inPlace = inPlace;
  AddWaitedSignals(g_waiter.signals);
  sigset_t previous;
  if (::pthread_sigmask(SIG_BLOCK, &g_waiter.signals, &previous) != 0) {
    return false;
  }
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  ::pthread_attr_setstacksize(&attributes, kThreadStackSize);
  // The thread starts with the caller's mask (the waited signals, and
  // whatever else the caller holds off from new threads) and the parking
  // signal blocked too: it takes the signals forwarded to it as that one,
  // from its first instant.
  sigset_t threadMask;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &threadMask);
  sigaddset(&threadMask, ParkingSignal());
  ::pthread_attr_setsigmask_np(&attributes, &threadMask);
  const int created = ::pthread_create(&g_waiter.thread, &attributes, WaitForControlSignals, nullptr);
  ::pthread_attr_destroy(&attributes);
  if (created != 0) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (inPlace != nullptr) {
      (void)HandleControlSignalsInPlace(inPlace);
    }
    return false;
  }
  g_threadRunning.store(true);
  SetSignalForwarder(ForwardToTheThread);
  return true;
}

bool HandleControlSignalsInPlace(ControlSignalHandler handler) {
  g_waiter.inPlace = handler;
  AddWaitedSignals(g_waiter.signals);
  struct sigaction action {};
  action.sa_sigaction = OnSignalInPlace;
  // On the alternate stack: the interrupted thread may be short of stack.
  // With SA_RESTART the call the signal interrupted resumes when the
  // handler returns (it returns only for a signal it does not end on).
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  action.sa_mask = g_waiter.signals;
  sigaddset(&action.sa_mask, ParkingSignal());
  bool complete = true;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&g_waiter.signals, signal) == 1) {
      complete = ::sigaction(signal, &action, nullptr) == 0 && complete;
    }
  }
  g_handledInPlace.store(true);
  SetSignalForwarder(ForwardInPlace);
  ::pthread_sigmask(SIG_UNBLOCK, &g_waiter.signals, nullptr);
  return complete;
}

void DeferControlSignals() {
  if (!g_handledInPlace.load(std::memory_order_relaxed)) {
    return;
  }
  if (t_deferrals++ == 0) {
    sigset_t deferred = g_waiter.signals;
    sigaddset(&deferred, ParkingSignal());
    ::pthread_sigmask(SIG_BLOCK, &deferred, &t_maskBeforeDeferral);
  }
}

void ResumeControlSignals() {
  if (!g_handledInPlace.load(std::memory_order_relaxed) || t_deferrals == 0) {
    return;
  }
  if (--t_deferrals == 0) {
    ::pthread_sigmask(SIG_SETMASK, &t_maskBeforeDeferral, nullptr);
  }
}

bool InterruptPending() {
  sigset_t pending;
  return ::sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1;
}

void HoldControlSignalsFromStart(const std::uint64_t* inheritedAtEntry) {
  if (g_heldFromStart.load()) {
    return;
  }
  sigemptyset(&g_heldSignals);
  for (int signal : kControlSignalsHeldFromStart) sigaddset(&g_heldSignals, signal);
  if (inheritedAtEntry != nullptr) {
    sigemptyset(&g_inheritedMask);
    for (int signal = 1; signal <= 64 && signal < NSIG; ++signal) {
      if ((*inheritedAtEntry >> (signal - 1) & 1) != 0) sigaddset(&g_inheritedMask, signal);
    }
    g_heldFromStart.store(true);
    return;
  }
  if (::pthread_sigmask(SIG_BLOCK, &g_heldSignals, &g_inheritedMask) == 0) {
    g_heldFromStart.store(true);
  }
}

void LetHeldControlSignalsThrough() {
  if (!g_heldFromStart.exchange(false)) {
    return;
  }
  sigset_t release;
  sigemptyset(&release);
  const bool threadTakesThem = g_threadRunning.load();
  for (int signal : kControlSignalsHeldFromStart) {
    if (sigismember(&g_inheritedMask, signal) == 1) continue;
    if (threadTakesThem && sigismember(&g_waiter.signals, signal) == 1) continue;
    sigaddset(&release, signal);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &release, nullptr);
}

}  // namespace qmr::platform
