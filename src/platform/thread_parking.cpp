#include "platform/thread_parking.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/signal_forwarding.h"

namespace qmr::platform {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");

std::atomic<bool> g_prepared{false};
std::atomic<bool> g_parked{false};
pthread_t g_thread;

// Only a request of this process parks: another process can send the same
// signal (kill, sigqueue), and parking on its word would freeze the run for
// good. pthread_kill within the process arrives as SI_TKILL with this
// process's id; another process's tgkill carries its own id, and the kernel
// refuses a forged SI_TKILL from outside. The signal from anyone else is a
// real-time signal sent from outside, whose default action ends the process:
// it is passed on to end the run that way (SA_RESTART resumes the call it
// interrupted if passing it on returns).
void Park(int signal, siginfo_t* info, void*) {
  if (info == nullptr || info->si_code != SI_TKILL || info->si_pid != ::getpid()) {
    ForwardSignalFromOutside(signal);
    return;
  }
  g_parked.store(true);
  sigset_t all;
  sigfillset(&all);
  for (;;) {
    ::sigsuspend(&all);
  }
}

}  // namespace

int ParkingSignal() { return SIGRTMIN; }

bool PrepareParking() {
  struct sigaction action {};
  action.sa_sigaction = Park;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&action.sa_mask);
  if (::sigaction(ParkingSignal(), &action, nullptr) != 0) {
    return false;
  }
  g_thread = ::pthread_self();
  g_prepared.store(true);
  return true;
}

bool ParkPreparedThread(std::chrono::milliseconds patience) {
  if (!g_prepared.load() || ::pthread_equal(::pthread_self(), g_thread)) {
    return false;
  }
  if (::pthread_kill(g_thread, ParkingSignal()) != 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!g_parked.load()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    const timespec pause{0, 200000};  // 0.2 ms
    ::nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace qmr::platform
