// The debugger check looks at the kernel's tracer, nothing else; the
// breakpoint is harmless where nobody stops on it; the endings of a run that
// may not wait for its other threads.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process_control.h"

namespace qmr::platform {
namespace {

TEST(ProcessControl, DebuggerAttachedOnlyUnderATracer) {
  // Claims in the environment do not count.
  ::setenv("TRV_DEBUGGER_IS_PRESENT", "1", 1);
  ::setenv("TRV__IS_DEBUGGER_PRESENT", "1", 1);
  EXPECT_FALSE(DebuggerAttached());
  ::unsetenv("TRV_DEBUGGER_IS_PRESENT");
  ::unsetenv("TRV__IS_DEBUGGER_PRESENT");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::_exit(DebuggerAttached() ? 1 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "this system does not allow tracing";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(ProcessControl, BreakpointWithoutADebuggerGoesOnAndLeavesTheDispositionAsItWas) {
  EXPECT_EXIT(
      {
        ::signal(SIGTRAP, SIG_DFL);
        RaiseBreakpoint();
        struct sigaction now {};
        ::sigaction(SIGTRAP, nullptr, &now);
        ::_exit(now.sa_handler == SIG_DFL ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(ProcessControl, EndBySignalEndsByItsDefaultActionEvenWhenBlockedAndCaught) {
  EXPECT_EXIT(
      {
        ::signal(SIGTERM, [](int) {});
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        EndProcessBySignal(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST(ProcessControl, ProcessCopyTellsWhetherTheWorkFinished) {
  struct Case {
    const char* what;
    void (*work)();
    bool finished;
  };
  const Case cases[] = {
      {"returns", [] {}, true},
      {"fails", [] { ::_exit(1); }, false},
      {"faults", [] { ::raise(SIGSEGV); }, false},
      {"never ends (given up at the deadline)",
       [] {
         for (;;) ::pause();
       },
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunInProcessCopy(c.work, 200), c.finished) << c.what;
  }
  // The work runs in the copy only: what it changes stays there.
  static int g_touched = 0;
  EXPECT_TRUE(RunInProcessCopy([] { g_touched = 1; }, 5000));
  EXPECT_EQ(g_touched, 0);
}

}  // namespace
}  // namespace qmr::platform
