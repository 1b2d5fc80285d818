// The terminal's control signals reach the handler on its own thread, and a
// signal the process was started with ignored (nohup) stays ignored.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/control_signals.h"

namespace qmr::platform {
namespace {

// Ends the process with a status that names the signal: 10, 11, 12.
void ExitWithSignal(ControlSignal signal) { ::_exit(10 + static_cast<int>(signal)); }

[[noreturn]] void SignalSelfAndWait(int signal) {
  if (!StartControlSignalThread(ExitWithSignal)) ::_exit(98);
  ::kill(::getpid(), signal);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  ::_exit(99);
}

TEST(ControlSignals, EachSignalReachesTheHandler) {
  EXPECT_EXIT(SignalSelfAndWait(SIGINT), ::testing::ExitedWithCode(10), "");
  EXPECT_EXIT(SignalSelfAndWait(SIGQUIT), ::testing::ExitedWithCode(11), "");
  EXPECT_EXIT(SignalSelfAndWait(SIGHUP), ::testing::ExitedWithCode(12), "");
}

TEST(ControlSignals, BlockedInTheStartingThread) {
  // The handler's thread takes them; the thread that started it never sees them.
  EXPECT_EXIT(
      {
        StartControlSignalThread([](ControlSignal) { ::_exit(20); });
        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        ::_exit(sigismember(&blocked, SIGINT) && sigismember(&blocked, SIGQUIT) &&
                        sigismember(&blocked, SIGHUP)
                    ? 21
                    : 22);
      },
      ::testing::ExitedWithCode(21), "");
}

TEST(ControlSignals, InheritedIgnoreIsKept) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        StartControlSignalThread(ExitWithSignal);
        ::kill(::getpid(), SIGHUP);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        ::_exit(99);
      },
      ::testing::ExitedWithCode(10), "");
}

}  // namespace
}  // namespace qmr::platform
