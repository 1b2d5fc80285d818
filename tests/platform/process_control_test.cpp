// The debugger check looks at the kernel's tracer, nothing else.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qmr::platform
