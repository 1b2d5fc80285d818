#include "platform/thread_parking.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>

namespace qmr::platform {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");

std::atomic<bool> g_prepared{false};
std::atomic<bool> g_parked{false};
pthread_t g_thread;

// The first real-time signal the C library leaves to programs; nothing else
// in this program uses it.
int ParkingSignal() { return SIGRTMIN; }

void Park(int) {
  g_parked.store(true);
  sigset_t all;
  sigfillset(&all);
  for (;;) {
    ::sigsuspend(&all);
  }
}

}  // namespace

bool PrepareParking() {
  struct sigaction action {};
  action.sa_handler = Park;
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
