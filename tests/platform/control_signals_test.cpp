// The terminal's control signals reach the handler on its own thread, and a
// signal the process was started with ignored (nohup) stays ignored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/control_signals.h"
#include "platform/processor_exceptions.h"
#include "platform/thread_parking.h"

namespace qmr::platform {
namespace {

// Ends the process with a status that names the signal: 10, 11, 12, 13;
// for Terminate, 13 only when the number handed on is the one sent.
int g_sent = 0;
void ExitWithSignal(ControlSignal kind, int signal) {
  ::_exit(signal == g_sent ? 10 + static_cast<int>(kind) : 30);
}

[[noreturn]] void SignalSelfAndWait(int signal) {
  g_sent = signal;
  if (!StartControlSignalThread(ExitWithSignal)) ::_exit(98);
  ::kill(::getpid(), signal);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  ::_exit(99);
}

TEST(ControlSignals, EachSignalReachesTheHandler) {
  EXPECT_EXIT(SignalSelfAndWait(SIGINT), ::testing::ExitedWithCode(10), "");
  EXPECT_EXIT(SignalSelfAndWait(SIGQUIT), ::testing::ExitedWithCode(11), "");
  EXPECT_EXIT(SignalSelfAndWait(SIGHUP), ::testing::ExitedWithCode(12), "");
  // SIGABRT, SIGSYS and SIGTRAP as another process sends them (kill); the
  // process's own abort and breakpoint are raised in their thread.
  for (int signal : {SIGTERM, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN + 1, SIGRTMAX, SIGABRT, SIGSYS, SIGTRAP}) {
    EXPECT_EXIT(SignalSelfAndWait(signal), ::testing::ExitedWithCode(13), "") << "signal " << signal;
  }
}

// A fault signal or the parking signal sent by a process lands on its own
// handler, which forwards it: it reaches the handler as Terminate with its
// own number. The faults the processor raises stay with their handler.
TEST(ControlSignals, FaultAndParkingSignalsSentFromOutsideAreForwarded) {
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, ParkingSignal()}) {
    EXPECT_EXIT(
        {
          (void)PrepareParking();
          (void)InstallProcessorExceptionHandler([](ProcessorException, const void*) { ::_exit(40); });
          SignalSelfAndWait(signal);
        },
        ::testing::ExitedWithCode(13), "")
        << "signal " << signal;
  }
  EXPECT_EXIT(
      {
        (void)InstallProcessorExceptionHandler([](ProcessorException, const void*) { ::_exit(40); });
        (void)StartControlSignalThread(ExitWithSignal);
        // A page nothing may touch: a real access fault.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) ::_exit(97);
        *static_cast<volatile int*>(page) = 1;
        ::_exit(99);
      },
      ::testing::ExitedWithCode(40), "");
}

// Recursion without end (the limit is never met) that the compiler cannot
// turn into a loop.
int g_limit = -1;
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth == g_limit) return 0;
  return Recurse(depth + 1) + frame[0];
}

// The thread's stack overflowing is a processor exception like the main
// thread's: the thread has an alternate stack of its own to report it on.
TEST(ControlSignals, TheThreadsStackOverflowIsAProcessorException) {
  EXPECT_EXIT(
      {
        (void)InstallProcessorExceptionHandler([](ProcessorException exception, const void*) {
          ::_exit(exception == ProcessorException::StackOverflow ? 41 : 40);
        });
        g_sent = SIGINT;
        if (!StartControlSignalThread([](ControlSignal, int) { ::_exit(Recurse(0)); })) ::_exit(98);
        ::kill(::getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        ::_exit(99);
      },
      ::testing::ExitedWithCode(41), "");
}

// Without the thread, the in-place handler takes the signals where they
// land; a unit change defers them until it is done.
int g_changing = 0;
void ExitUnlessChanging(ControlSignal kind, int signal) {
  ::_exit(g_changing != 0 ? 50 : (signal == g_sent ? 10 + static_cast<int>(kind) : 30));
}

TEST(ControlSignals, InPlaceHandlingTakesTheSignalsAfterAUnitChange) {
  for (int signal : {SIGINT, SIGTERM, SIGRTMIN}) {
    EXPECT_EXIT(
        {
          (void)PrepareParking();
          g_sent = signal;
          if (!HandleControlSignalsInPlace(ExitUnlessChanging)) ::_exit(98);
          DeferControlSignals();
          DeferControlSignals();
          g_changing = 1;
          ::kill(::getpid(), signal);
          ResumeControlSignals();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          g_changing = 0;
          ResumeControlSignals();
          std::this_thread::sleep_for(std::chrono::seconds(10));
          ::_exit(99);
        },
        ::testing::ExitedWithCode(signal == SIGINT ? 10 : 13), "")
        << "signal " << signal;
  }
}

TEST(ControlSignals, TheParkingSignalAndTheFaultsAreLeftAlone) {
  EXPECT_EXIT(
      {
        StartControlSignalThread(ExitWithSignal);
        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        bool alone = true;
        for (int signal :
             {ParkingSignal(), SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGPIPE, SIGXFSZ, SIGCHLD, SIGWINCH}) {
          alone = alone && !sigismember(&blocked, signal);
        }
        ::_exit(alone ? 21 : 22);
      },
      ::testing::ExitedWithCode(21), "");
}

TEST(ControlSignals, BlockedInTheStartingThread) {
  // The handler's thread takes them; the thread that started it never sees them.
  EXPECT_EXIT(
      {
        StartControlSignalThread([](ControlSignal, int) { ::_exit(20); });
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
        ::signal(SIGUSR1, SIG_IGN);
        g_sent = SIGINT;
        StartControlSignalThread(ExitWithSignal);
        ::kill(::getpid(), SIGHUP);
        ::kill(::getpid(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        ::_exit(99);
      },
      ::testing::ExitedWithCode(10), "");
}

}  // namespace
}  // namespace qmr::platform
