// Ways a run ends from outside during the key wait, on a terminal: a request
// to terminate, Ctrl+C under a tracer that is not a debugger, and the
// environment's claim that a debugger is present.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::seconds;

RunOptions OnTerminal(std::vector<std::string> argv) {
  return RunOptions::Of(std::move(argv), seconds(30)).OnTerminal();
}

TEST(Termination, SigtermInTheWaitWritesHeldRecordsRestoresTheTerminalAndEndsBySigterm) {
  TempDir dir;
  // The shell shows qmr's process id and, afterwards, how it ended and the
  // terminal's mode.
  RunOptions options = OnTerminal(
      {"/bin/sh", "-c", std::string(QMR_BINARY) + " & echo pid=$!; wait $!; echo status=$?; stty -a"});
  options.set = {{"TROV_BUFFERED", "yes"}};
  bool promptShown = false;
  options.interact = [&](Terminal& terminal) {
    promptShown = terminal.WaitForOutput(kPrompt, seconds(20));
    const pid_t pid = WaitForPid(terminal, seconds(20));
    if (promptShown && pid > 0) ::kill(pid, SIGTERM);
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(promptShown) << run.terminal;
  ASSERT_FALSE(run.timedOut) << run.terminal;
  EXPECT_EQ(After(run.terminal, "status=").substr(0, 3), "143") << run.terminal;  // 128 + SIGTERM
  EXPECT_EQ(run.err.find("trovik"), std::string::npos) << run.err;                // no message
  const std::string stty = After(run.terminal, "status=");
  EXPECT_TRUE(FlagOn(stty, "icanon")) << stty;
  EXPECT_TRUE(FlagOn(stty, "echo")) << stty;
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// A shell runs qmr in the background, shows its process id and, once it
// ended, how it ended and the terminal's mode; `interact` gets the id.
RunResult RunUnderAShell(const TempDir& dir, const std::function<void(Terminal&, pid_t)>& interact) {
  RunOptions options = OnTerminal(
      {"/bin/sh", "-c", std::string(QMR_BINARY) + " & echo pid=$!; wait $!; echo status=$?; stty -a"});
  options.interact = [&](Terminal& terminal) {
    const bool promptShown = terminal.WaitForOutput(kPrompt, seconds(20));
    const pid_t pid = WaitForPid(terminal, seconds(20));
    if (promptShown && pid > 0) interact(terminal, pid);
  };
  return RunProgram(dir.path(), options);
}

// Sent from outside, a signal ends the run by itself, even one the process
// also meets as its own: a fault signal sent with kill is no processor
// exception, the parking signal from another process no request to park,
// SIGPIPE and SIGXFSZ sent with kill no failed write.
TEST(Termination, OtherEndingSignalsInTheWaitRestoreTheTerminalAndEndByTheSignal) {
  for (int signal : {SIGUSR1, SIGALRM, SIGPWR, SIGRTMIN + 1, SIGABRT, SIGSYS, SIGTRAP, SIGSEGV, SIGBUS,
                     SIGFPE, SIGILL, SIGRTMIN, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(::testing::Message() << "signal " << signal);
    TempDir dir;
    const RunResult run = RunUnderAShell(dir, [&](Terminal&, pid_t pid) { ::kill(pid, signal); });
    ASSERT_NE(run.terminal.find(kPrompt), std::string::npos) << run.terminal;
    ASSERT_FALSE(run.timedOut) << run.terminal;
    const std::string after = After(run.terminal, "status=");
    EXPECT_EQ(after.substr(0, after.find_first_of("\r\n")), std::to_string(128 + signal)) << run.terminal;
    EXPECT_EQ(run.err.find("trovik"), std::string::npos) << run.err;
    EXPECT_TRUE(FlagOn(after, "icanon")) << after;
    EXPECT_TRUE(FlagOn(after, "echo")) << after;
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
  }
}

// The system's own SIGPIPE, for a console line written into a pipe nobody
// reads any more, is no signal from outside: the write fails and the run
// ends with the error it reports.
TEST(Termination, AClosedPipeOnStandardOutputIsAWriteErrorNotTheSignal) {
  TempDir dir;
  RunOptions options = OnTerminal(
      {"/bin/sh", "-c", "{ sleep 0.3; " + std::string(QMR_BINARY) + "; echo \"status=$?\" >&2; } | true"});
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut) << run.terminal << run.err;
  EXPECT_NE(run.err.find("trovik: severe (38): error during write, unit -1, file CONOUT$"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("status=38"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // its shadow memory needs terabytes of address space
#else
constexpr bool kAddressSanitizer = false;
#endif

// The console-control thread under process limits that made its creation
// fail (the stack limit's size for its stack, no threads left to the user,
// little address space): Ctrl+C, Ctrl+\ and SIGTERM in
// the wait still end the run as they always do, with message 200 where it
// is due, the documented status and the terminal as it was found.
TEST(Termination, ControlEventsInTheWaitKeepTheirEndingUnderProcessLimits) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* label;
    std::vector<std::pair<int, rlim_t>> limits;
    bool otherUser;  // as root, a user of its own, whose thread count the limit holds
  } limits[] = {
      {"huge stack limit", {{RLIMIT_STACK, rlim_t{64} << 30}}, false},
      {"no threads left", {{RLIMIT_NPROC, 1}}, root},
      {"small address space", {{RLIMIT_AS, 10 * 1024 * 1024}}, false},
  };
  const struct {
    const char* label;
    const char* keys;  // typed, or nothing for SIGTERM sent with kill
    int status;        // the exit status, or -1 for the end by SIGTERM
    const char* event;
  } endings[] = {
      {"Ctrl+C", "\x03", 0, "control-C"},
      {"Ctrl+\\", "\x1c", 1, "control-BREAK"},
      {"SIGTERM", "", -1, ""},
  };
  std::string skipped;
  for (const auto& l : limits) {
    if (kAddressSanitizer && l.limits[0].first == RLIMIT_AS) continue;
    for (const auto& e : endings) {
      SCOPED_TRACE(std::string(l.label) + ", " + e.label);
      TempDir dir;
      RunOptions options = OnTerminal({QMR_BINARY});
      options.limits = l.limits;
      if (l.otherUser) {
        // A user nobody else runs as: other processes of "nobody" would
        // count against the limit and stop the program from starting.
        options.user = static_cast<uid_t>(61000 + ::getpid() % 3000);
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
      }
      bool promptShown = false;
      options.interact = [&](Terminal& terminal) {
        promptShown = terminal.WaitForOutput(kPrompt, seconds(20));
        if (!promptShown) return;
        if (*e.keys != '\0') {
          terminal.Type(e.keys);
        } else if (const pid_t pid = ::tcgetpgrp(terminal.master()); pid > 0) {
          ::kill(pid, SIGTERM);
        }
      };
      const RunResult run = RunProgram(dir.path(), options);
      // 124, 125: the limit or the user could not be set; 126, 127: that
      // user may not run the program where it was built. Either holds for
      // every ending of the row, and says nothing of the other rows.
      if (run.exited && run.exitStatus >= 124 && run.exitStatus <= 127 && !promptShown) {
        const std::string who = options.user ? "user " + std::to_string(*options.user) : "the program";
        skipped += std::string("\n") + l.label + ": ";
        if (run.exitStatus <= 125) {
          skipped += "this system does not let the test set the limit or the user";
        } else {
          skipped += who + " cannot " +
                     (run.exitStatus == 126 ? "enter " + dir.path().string() : "run " + std::string(QMR_BINARY)) +
                     (options.user ? " (a directory on the way is closed to other users)" : "");
        }
        break;
      }
      ASSERT_TRUE(promptShown) << run.terminal << run.err;
      ASSERT_FALSE(run.timedOut) << run.terminal;
      if (e.status >= 0) {
        EXPECT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(run.exitStatus, e.status) << run.err;
        EXPECT_EQ(
            run.err.rfind(
                std::string("trovik: error (200): program aborting due to ") + e.event + " event\r\r\n", 0),
            0u)
            << run.err;
      } else {
        EXPECT_EQ(run.signal, SIGTERM) << "exited " << run.exitStatus << "\n" << run.err;
        EXPECT_EQ(run.err, "");
      }
      EXPECT_TRUE(run.terminalRestored) << run.terminal;
      EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "rows not run:" << skipped;
}

// Ctrl+C in the wait: message 200 and status 0, whoever watches the process.
void ExpectCtrlCInTheWaitEndsWithZero(RunOptions options) {
  TempDir dir;
  bool promptShown = false;
  options.interact = [&](Terminal& terminal) {
    promptShown = terminal.WaitForOutput(kPrompt, seconds(20));
    terminal.Type("\x03");
  };
  const RunResult run = RunProgram(dir.path(), options);
  ASSERT_TRUE(promptShown) << run.terminal;
  ASSERT_FALSE(run.timedOut) << run.terminal;
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.terminal;
  EXPECT_EQ(run.exitStatus, 0) << run.terminal;
  EXPECT_EQ(run.err.rfind("trovik: error (200): program aborting due to control-C event\r\r\n", 0), 0u)
      << run.err;
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

TEST(Termination, CtrlCInTheWaitUnderATracerThatPassesSignalsOnEndsWithZero) {
  constexpr const char* kStrace = "/usr/bin/strace";
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir probe;
  RunOptions probeRun;
  probeRun.argv = {kStrace, "-o", "/dev/null", "/bin/true"};
  const RunResult traced = RunProgram(probe.path(), probeRun);
  if (!traced.exited || traced.exitStatus != 0)
    GTEST_SKIP() << "this system does not allow tracing: " << traced.err;
  // The breakpoint message 200 raises reaches strace, which hands it on.
  ExpectCtrlCInTheWaitEndsWithZero(OnTerminal({kStrace, "-f", "-o", "/dev/null", QMR_BINARY}));
}

TEST(Termination, DebuggerClaimedByTheEnvironmentRaisesAHarmlessBreakpoint) {
  for (const char* claim : {"TRV_DEBUGGER_IS_PRESENT", "TRV__IS_DEBUGGER_PRESENT"}) {
    SCOPED_TRACE(claim);
    RunOptions options = OnTerminal({QMR_BINARY});
    options.set = {{claim, "1"}};
    ExpectCtrlCInTheWaitEndsWithZero(options);

    // A severe error ends with its own status, not by the breakpoint's signal.
    TempDir dir;
    RunOptions severe;
    severe.argv = {QMR_BINARY};
    severe.set = {{claim, "yes"}, {"TROV_BLOCKSIZE", "x"}};
    const RunResult run = RunProgram(dir.path(), severe);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitStatus, 106) << run.err;
  }
}

}  // namespace
}  // namespace qmr::test
