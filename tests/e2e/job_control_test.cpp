// The key wait under an interactive shell's job control, on a terminal the
// shell owns: stopped with Ctrl+Z and brought back with `fg`, started in the
// background and ended with `kill`, started in the background by a wrapper
// that leaves before it. The shell's own `stty -a` tells the terminal's mode
// at each step.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kPatience = seconds(30);
const std::string kQmr = QMR_BINARY;

// True once the terminal is in the key wait's mode: single keys, no echo.
// Only asked while a job of the shell, not the shell's line editor, has the
// terminal.
bool WaitForKeyWaitMode(Terminal& terminal, milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    termios mode{};
    if (::tcgetattr(terminal.master(), &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0) return true;
    terminal.Drain();
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

void ExpectCooked(const std::string& stty, const std::string& step) {
  EXPECT_TRUE(FlagOn(stty, "icanon")) << step << ":\n" << stty;
  EXPECT_TRUE(FlagOn(stty, "echo")) << step << ":\n" << stty;
}

// Processor seconds `pid` uses in one second: a sleeping wait uses next to none.
double CpuSecondsInASecond(pid_t pid) {
  const double before = CpuSeconds(pid);
  std::this_thread::sleep_for(seconds(1));
  return CpuSeconds(pid) - before;
}

// The number after "status=" in what a command showed.
std::string StatusShown(const std::optional<std::string>& shown) {
  if (!shown) return "(no answer)";
  const std::string after = After(*shown, "status=");
  return after.substr(0, after.find_first_of("\r\n"));
}
constexpr const char* kEchoStatus = "echo \"stat\"\"us=$?\"";

class JobControl : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (::access(GetParam(), X_OK) != 0) GTEST_SKIP() << GetParam() << " is not installed";
  }
};

TEST_P(JobControl, StoppedWithCtrlZGivesTheModeBackAndOneKeyEndsTheWaitAfterFg) {
  TempDir dir;
  InteractiveShell shell(GetParam(), dir.path());
  ASSERT_TRUE(shell.ready()) << shell.terminal().output();
  Terminal& terminal = shell.terminal();

  std::size_t from = terminal.output().size();
  shell.TypeLine(kQmr);
  ASSERT_TRUE(terminal.WaitForOutput(kPrompt, kPatience, from)) << terminal.output();
  ASSERT_TRUE(WaitForKeyWaitMode(terminal, kPatience)) << "the wait never switched the mode";

  from = terminal.output().size();
  terminal.Type("\x1a");  // Ctrl+Z
  ASSERT_TRUE(shell.WaitForPrompt(from, kPatience)) << "not stopped:\n" << terminal.output().substr(from);
  ExpectCooked(shell.TerminalMode(), "stopped");

  from = terminal.output().size();
  shell.TypeLine("fg");
  // The shell names the job it continues, once its line editor is done.
  ASSERT_TRUE(terminal.WaitForOutput(kQmr, kPatience, from)) << terminal.output().substr(from);
  EXPECT_TRUE(WaitForKeyWaitMode(terminal, kPatience)) << "the mode was not switched again after fg";

  from = terminal.output().size();
  terminal.Type(" ");  // one key, not a line: a leading blank is harmless to the next command
  ASSERT_TRUE(shell.WaitForPrompt(from, kPatience)) << "one key did not end the wait:\n"
                                                    << terminal.output().substr(from);
  EXPECT_EQ(StatusShown(shell.Run(kEchoStatus, kPatience)), "0");
  ExpectCooked(shell.TerminalMode(), "ended");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST_P(JobControl, BackgroundJobSleepsWithoutTouchingTheTerminalAndEndsOnEachSignal) {
  const struct {
    int signal;
    const char* name;
    std::string status;
  } kCases[] = {{SIGTERM, "TERM", "143"}, {SIGINT, "INT", "0"}, {SIGHUP, "HUP", "2"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    InteractiveShell shell(GetParam(), dir.path());
    ASSERT_TRUE(shell.ready()) << shell.terminal().output();
    Terminal& terminal = shell.terminal();

    const std::size_t from = terminal.output().size();
    shell.TypeLine(kQmr + " & echo \"p\"\"id=$!\"");
    const pid_t pid = WaitForPid(terminal, kPatience);
    ASSERT_GT(pid, 0) << terminal.output();
    shell.Adopt(pid);
    ASSERT_TRUE(terminal.WaitForOutput(kPrompt, kPatience, from)) << terminal.output().substr(from);

    EXPECT_NE(ProcessState(pid), 'T') << "the background job stopped itself";
    EXPECT_LT(CpuSecondsInASecond(pid), 0.2) << "the background wait does not sleep";
    ExpectCooked(shell.TerminalMode(), "in the background");

    const std::optional<std::string> killed =
        shell.Run(std::string("kill -") + c.name + " " + std::to_string(pid) + "; wait " +
                      std::to_string(pid) + "; " + kEchoStatus,
                  kPatience);
    EXPECT_EQ(StatusShown(killed), c.status) << terminal.output().substr(from);
    EXPECT_TRUE(WaitUntilEnded(pid, kPatience));
    ExpectCooked(shell.TerminalMode(), "ended");
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
  }
}

TEST_P(JobControl, BackgroundRunOfAWrapperThatLeftGivesTheModeBackWhenKilled) {
  TempDir dir;
  InteractiveShell shell(GetParam(), dir.path());
  ASSERT_TRUE(shell.ready()) << shell.terminal().output();
  Terminal& terminal = shell.terminal();

  // The wrapper's shell has no job control: qmr runs in the wrapper's
  // process group, in the foreground, until the wrapper leaves.
  const std::size_t from = terminal.output().size();
  shell.TypeLine("sh -c '" + kQmr + " & echo \"p\"\"id=$!\"; sleep 1'");
  const pid_t pid = WaitForPid(terminal, kPatience);
  ASSERT_GT(pid, 0) << terminal.output();
  shell.Adopt(pid);
  ASSERT_TRUE(terminal.WaitForOutput(kPrompt, kPatience, from)) << terminal.output().substr(from);
  ASSERT_TRUE(shell.WaitForPrompt(terminal.output().find(kPrompt, from), kPatience));
  EXPECT_LT(CpuSecondsInASecond(pid), 0.2) << "the wait left in the background does not sleep";
  // Left in the background, qmr has given the mode back at once: the shell
  // does not type blind while the wait goes on. dash keeps no mode of its
  // own and shows it every time; bash may have taken the key wait's mode
  // for its own in the instant the wrapper left.
  if (std::string(GetParam()) == "/bin/dash") ExpectCooked(shell.TerminalMode(), "left in the background");

  // The shell may have taken the key wait's mode for its own when the
  // wrapper left; whatever it thinks, qmr gives it back as it ends.
  const std::string id = std::to_string(pid);
  ASSERT_TRUE(shell.Run("kill " + id + "; i=0; while [ $i -lt 300 ] && s=$(cut -d' ' -f3 /proc/" + id +
                            "/stat 2>/dev/null) && [ \"$s\" != Z ]; do sleep 0.1; i=$((i+1)); done",
                        kPatience));
  EXPECT_TRUE(WaitUntilEnded(pid, kPatience));
  ExpectCooked(shell.TerminalMode(), "ended");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// kill -TTIN and kill -TTOU stop the job as Ctrl+Z does: the mode is given
// back first, so the shell does not type blind while the job is stopped,
// and switched again after `fg`.
TEST_P(JobControl, StoppedByTtinOrTtouGivesTheModeBackAndOneKeyEndsTheWaitAfterFg) {
  for (int signal : {SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(signal == SIGTTIN ? "TTIN" : "TTOU");
    TempDir dir;
    InteractiveShell shell(GetParam(), dir.path());
    ASSERT_TRUE(shell.ready()) << shell.terminal().output();
    Terminal& terminal = shell.terminal();

    std::size_t from = terminal.output().size();
    shell.TypeLine(kQmr);
    ASSERT_TRUE(terminal.WaitForOutput(kPrompt, kPatience, from)) << terminal.output();
    ASSERT_TRUE(WaitForKeyWaitMode(terminal, kPatience)) << "the wait never switched the mode";
    // The foreground job is qmr's own process group.
    const pid_t job = ::tcgetpgrp(terminal.master());
    ASSERT_GT(job, 0);
    shell.Adopt(job);

    from = terminal.output().size();
    ASSERT_EQ(::kill(job, signal), 0);
    ASSERT_TRUE(shell.WaitForPrompt(from, kPatience)) << "not stopped:\n" << terminal.output().substr(from);
    EXPECT_EQ(ProcessState(job), 'T');
    ExpectCooked(shell.TerminalMode(), "stopped");

    from = terminal.output().size();
    shell.TypeLine("fg");
    ASSERT_TRUE(terminal.WaitForOutput(kQmr, kPatience, from)) << terminal.output().substr(from);
    EXPECT_TRUE(WaitForKeyWaitMode(terminal, kPatience)) << "the mode was not switched again after fg";

    from = terminal.output().size();
    terminal.Type(" ");
    ASSERT_TRUE(shell.WaitForPrompt(from, kPatience)) << "one key did not end the wait:\n"
                                                      << terminal.output().substr(from);
    EXPECT_EQ(StatusShown(shell.Run(kEchoStatus, kPatience)), "0");
    ExpectCooked(shell.TerminalMode(), "ended");
  }
}

// `setsid qmr &` at the prompt: qmr has no controlling terminal, though its
// standard handles are the shell's. It takes the path without a terminal:
// it sleeps, leaves the mode alone, and the user's next line is the shell's,
// not its key.
TEST_P(JobControl, WithoutAControllingTerminalTheShellsTerminalIsLeftAlone) {
  TempDir dir;
  InteractiveShell shell(GetParam(), dir.path());
  ASSERT_TRUE(shell.ready()) << shell.terminal().output();
  Terminal& terminal = shell.terminal();

  const std::size_t from = terminal.output().size();
  shell.TypeLine("setsid sh -c 'echo \"p\"\"id=$$\"; exec " + kQmr + "' &");
  const pid_t pid = WaitForPid(terminal, kPatience);
  ASSERT_GT(pid, 0) << terminal.output();
  shell.Adopt(pid);
  ASSERT_TRUE(terminal.WaitForOutput(kPrompt, kPatience, from)) << terminal.output().substr(from);
  EXPECT_LT(CpuSecondsInASecond(pid), 0.2) << "the wait polls a terminal that is not its own";

  EXPECT_EQ(StatusShown(shell.Run(kEchoStatus, kPatience)), "0");
  ExpectCooked(shell.TerminalMode(), "while it waits");
  EXPECT_NE(ProcessState(pid), 'Z') << "a line typed for the shell ended the wait";
  EXPECT_NE(ProcessState(pid), 0) << "a line typed for the shell ended the wait";
  ASSERT_TRUE(shell.Run("kill " + std::to_string(pid), kPatience));
  EXPECT_TRUE(WaitUntilEnded(pid, kPatience));
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// A wrapper that runs qmr in the background and leaves, under bash with the
// shell, the wrapper and qmr on one processor: bash takes the terminal's
// mode as the wrapper leaves it for its own, and in that instant it is
// often still the key wait's (qmr gives it back only once it sees itself
// out of the foreground). Whatever bash took, `stty sane` gives the
// terminal back, and the wait goes on asleep in the background.
TEST(WrapperUnderBash, OnOneProcessorTheShellMayKeepTheWaitsModeAndSttySaneGivesItBack) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // The shell, and everything it starts, inherits the one processor.
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  TempDir dir;
  InteractiveShell shell("/bin/bash", dir.path());
  ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
  ASSERT_TRUE(shell.ready()) << shell.terminal().output();
  Terminal& terminal = shell.terminal();

  const std::size_t from = terminal.output().size();
  shell.TypeLine("sh -c '" + kQmr + " & echo \"p\"\"id=$!\"; sleep 1'");
  const pid_t pid = WaitForPid(terminal, kPatience);
  ASSERT_GT(pid, 0) << terminal.output();
  shell.Adopt(pid);
  ASSERT_TRUE(terminal.WaitForOutput(kPrompt, kPatience, from)) << terminal.output().substr(from);
  ASSERT_TRUE(shell.WaitForPrompt(terminal.output().find(kPrompt, from), kPatience));

  // Either the shell's own mode or the key wait's whole, nothing between.
  const std::string taken = shell.TerminalMode();
  const bool kept = !FlagOn(taken, "icanon");
  RecordProperty("bashKeptTheWaitsMode", kept ? 1 : 0);
  EXPECT_EQ(FlagOn(taken, "echo"), !kept) << taken;

  ASSERT_TRUE(shell.Run("stty sane", kPatience));
  ExpectCooked(shell.TerminalMode(), "after stty sane");
  EXPECT_LT(CpuSecondsInASecond(pid), 0.2) << "the wait left in the background does not sleep";
  ASSERT_TRUE(shell.Run("kill " + std::to_string(pid), kPatience));
  EXPECT_TRUE(WaitUntilEnded(pid, kPatience));
  ExpectCooked(shell.TerminalMode(), "ended");
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

INSTANTIATE_TEST_SUITE_P(Shells, JobControl, ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const ::testing::TestParamInfo<const char*>& shell) {
                           return std::string(shell.param).substr(5);
                         });

}  // namespace
}  // namespace qmr::test
