// The terminal closed under a run (its window shut, its line dropped): a run
// that ignores the hang-up (started by `nohup`) stops polling and sleeps
// until it is ended from outside; a run that takes the hang-up ends with its
// status whenever the terminal went, also while the report or the console
// lines were still being written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A run that has not ended this long after its end was asked for hangs.
constexpr auto kDeadline = seconds(60);

enum class Hangup { Default, Ignored, Blocked };

struct Started {
  pid_t pid = -1;
  int master = -1;
};

// qmr in `dir` on a fresh pseudo-terminal that is its controlling terminal,
// standard error in the file "err". The hang-up signal starts with its
// default action, ignored (as `nohup` leaves it) or blocked: a blocked one
// sent before the run time is ready waits for it instead of ending the
// process by its default action. `outputStopped` starts the terminal as
// Ctrl+S leaves it, so a console line stays in its write until the end.
//
// Returns once the child has the terminal as its controlling terminal and is
// about to start qmr: a terminal closed earlier would signal no session.
Started StartOnTerminal(const TempDir& dir, Hangup hangup, bool outputStopped = false) {
  Started started;
  const std::string err = (dir / "err").string();
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return started;
  // Blocked from the fork on, so that not even the child's own start can be
  // ended by the hang-up's default action.
  sigset_t hangupOnly;
  sigemptyset(&hangupOnly);
  sigaddset(&hangupOnly, SIGHUP);
  sigset_t saved;
  ::pthread_sigmask(SIG_BLOCK, &hangupOnly, &saved);
  started.pid = ::forkpty(&started.master, nullptr, nullptr, nullptr);
  if (started.pid != 0) {
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ::close(ready[1]);
    char byte = 0;
    while (started.pid > 0 && ::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    return started;
  }
  if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGTERM}) ::signal(sig, SIG_DFL);
  if (hangup == Hangup::Ignored) ::signal(SIGHUP, SIG_IGN);
  sigset_t mask;
  sigemptyset(&mask);
  if (hangup == Hangup::Blocked) sigaddset(&mask, SIGHUP);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (outputStopped) ::tcflow(STDOUT_FILENO, TCOOFF);
  // The other workers' terminals stay out of this run: a copy of their
  // master side kept here would keep them from closing.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  (void)::write(ready[1], "r", 1);
  ::execl(QMR_BINARY, QMR_BINARY, static_cast<char*>(nullptr));
  ::_exit(127);
}

// Reads the terminal until it has shown `text` (true) or the time is up.
bool WaitForText(int master, const std::string& text, Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  std::string shown;
  while (shown.find(text) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 20) != 1) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// True once the key wait has switched the terminal to single keys without echo.
bool WaitForKeyWaitMode(int master, Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    termios mode{};
    if (::tcgetattr(master, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

bool IsPrefixOfWholeRecords(const std::string& bytes, const std::string& report) {
  return report.starts_with(bytes) && (bytes.empty() || bytes.ends_with("\r\n"));
}

TEST(ClosedTerminal, IgnoredHangupInTheWaitSleepsUntilEndedFromOutside) {
  TempDir dir;
  const Started run = StartOnTerminal(dir, Hangup::Ignored);
  ASSERT_GE(run.pid, 0);
  const bool waiting =
      WaitForText(run.master, kPrompt, kDeadline) && WaitForKeyWaitMode(run.master, kDeadline);
  EXPECT_TRUE(waiting) << "the key wait never began";

  ::close(run.master);  // the window is closed; the hang-up is ignored
  const double atTheHangup = CpuSeconds(run.pid);
  std::this_thread::sleep_for(seconds(1));
  const double used = CpuSeconds(run.pid) - atTheHangup;
  int status = 0;
  const bool running = ::waitpid(run.pid, &status, WNOHANG) == 0;
  EXPECT_TRUE(running) << "ended on its own with status " << status;
  EXPECT_LT(used, 0.2) << "processor seconds used by the wait in the second after the hang-up";

  if (running) {
    ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    const Ending ending = WaitWithDeadline(run.pid, kDeadline);
    ASSERT_TRUE(ending.ended) << "SIGTERM did not end the sleeping wait";
    ASSERT_TRUE(WIFSIGNALED(ending.status)) << "status " << ending.status;
    EXPECT_EQ(WTERMSIG(ending.status), SIGTERM);
  }
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

// qmr as the child of a session leader that ignores the hang-up, as a
// script, a tracer or any wrapper starts it: the system sends SIGHUP only to
// the leader, so qmr learns of a closed window by its terminal alone. The
// leader ends as qmr ended. qmr's hang-up signal is at its default action
// or ignored; `outputStopped` as for StartOnTerminal.
struct UnderLeader {
  pid_t leader = -1;
  pid_t qmr = -1;
  int master = -1;
};

UnderLeader StartUnderLeader(const TempDir& dir, bool qmrIgnoresHangup, bool outputStopped) {
  UnderLeader started;
  const std::string err = (dir / "err").string();
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return started;
  started.leader = ::forkpty(&started.master, nullptr, nullptr, nullptr);
  if (started.leader != 0) {
    ::close(ready[1]);
    while (started.leader > 0 && ::read(ready[0], &started.qmr, sizeof started.qmr) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    return started;
  }
  ::signal(SIGHUP, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (outputStopped) ::tcflow(STDOUT_FILENO, TCOOFF);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGTERM}) ::signal(sig, SIG_DFL);
    if (qmrIgnoresHangup) ::signal(SIGHUP, SIG_IGN);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execl(QMR_BINARY, QMR_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  (void)::write(ready[1], &child, sizeof child);
  ::close(ready[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

bool WaitForFile(const std::filesystem::path& file, const std::string& bytes, Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  while (ReadFileBytes(file) != bytes) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

TEST(ClosedTerminal, WithoutAHangupSignalTheClosedWindowEndsTheRunUnlessTheHangupIsIgnored) {
  const struct {
    const char* name;
    bool qmrIgnoresHangup;
    bool lineBlocked;  // closed while a console line waits in its write, else in the key wait
    int status;        // -1: still running, sleeping
  } kCases[] = {
      {"closed in the wait", false, false, 2},
      {"closed under a blocked console line", false, true, 2},
      {"closed in the wait, hang-up ignored", true, false, -1},
      {"closed under a blocked console line, hang-up ignored", true, true, 38},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const UnderLeader run = StartUnderLeader(dir, c.qmrIgnoresHangup, c.lineBlocked);
    ASSERT_GT(run.qmr, 0);
    if (c.lineBlocked) {
      ASSERT_TRUE(WaitForFile(dir / kResultFile, ExpectedReport(), kDeadline));
      ASSERT_TRUE(WaitUntilBlockedInWrite(run.qmr, kDeadline));
    } else {
      ASSERT_TRUE(WaitForText(run.master, kPrompt, kDeadline) && WaitForKeyWaitMode(run.master, kDeadline))
          << "the key wait never began";
    }
    ::close(run.master);  // the window is closed

    if (c.status < 0) {
      std::this_thread::sleep_for(milliseconds(300));
      const double atTheHangup = CpuSeconds(run.qmr);
      std::this_thread::sleep_for(seconds(1));
      EXPECT_LT(CpuSeconds(run.qmr) - atTheHangup, 0.2) << "the wait does not sleep";
      EXPECT_EQ(::waitpid(run.leader, nullptr, WNOHANG), 0) << "ended on its own";
      ::kill(run.qmr, SIGTERM);
    }
    const Ending ending = WaitWithDeadline(run.leader, kDeadline);
    if (!ending.ended) ::kill(run.qmr, SIGKILL);
    EXPECT_TRUE(ending.ended) << "hangs";
    const std::string err = ReadFileBytes(dir / "err");
    if (!ending.ended) {
      // Nothing more to learn from a run that had to be killed.
    } else if (c.status < 0) {
      EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGTERM)
          << "status " << ending.status << ", " << err;
    } else if (!WIFEXITED(ending.status)) {
      ADD_FAILURE() << "ended by signal " << WTERMSIG(ending.status) << ", " << err;
    } else {
      EXPECT_EQ(WEXITSTATUS(ending.status), c.status) << err;
      if (c.status == 2) {
        EXPECT_TRUE(err.starts_with("trovik: error (200): program aborting due to window-CLOSE event\r\r\n"))
            << err;
      } else {
        EXPECT_NE(err.find("(38)"), std::string::npos) << err;
      }
    }
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
  }
}

// Start to the prompt on the terminal, the longest of a few runs.
Clock::duration TimeToThePrompt() {
  Clock::duration longest{};
  for (int i = 0; i < 3; ++i) {
    TempDir dir;
    const auto start = Clock::now();
    const Started run = StartOnTerminal(dir, Hangup::Blocked);
    if (run.pid < 0) return milliseconds(20);
    (void)WaitForText(run.master, kPrompt, kDeadline);
    longest = std::max(longest, Clock::now() - start);
    ::close(run.master);
    (void)WaitWithDeadline(run.pid, kDeadline);
  }
  return longest;
}

// An empty string when the run ended as a closed terminal must end it,
// else what went wrong.
std::string CheckClosedAt(Clock::duration delay, bool outputStopped) {
  TempDir dir;
  const Started run = StartOnTerminal(dir, Hangup::Blocked, outputStopped);
  if (run.pid < 0) return "cannot start qmr";
  std::this_thread::sleep_for(delay);
  ::close(run.master);
  const Ending ending = WaitWithDeadline(run.pid, kDeadline);
  const std::string where = std::string(outputStopped ? "output stopped, " : "") + "closed after " +
                            std::to_string(std::chrono::duration_cast<microseconds>(delay).count()) + " us: ";
  if (!ending.ended) return where + "hangs";
  if (!WIFEXITED(ending.status)) return where + "ended by signal " + std::to_string(WTERMSIG(ending.status));
  const std::string err = ReadFileBytes(dir / "err");
  const std::string message = "trovik: error (200): program aborting due to window-CLOSE event\r\r\n";
  if (WEXITSTATUS(ending.status) != 2 || !err.starts_with(message)) {
    return where + "status " + std::to_string(WEXITSTATUS(ending.status)) +
           ", standard error: " + err.substr(0, 200);
  }
  const std::string file = ReadFileBytes(dir / kResultFile);
  if (!IsPrefixOfWholeRecords(file, ExpectedReport())) {
    return where + "the file is not a prefix of whole records (" + std::to_string(file.size()) + " bytes)";
  }
  return {};
}

TEST(ClosedTerminal, ClosedWhileTheReportAndTheLinesAreWrittenEndsWithTwo) {
#ifdef QMR_SANITIZED_BUILD
  constexpr int kRuns = 40;
#else
  constexpr int kRuns = 200;
#endif
  constexpr int kWorkers = 4;
  const Clock::duration window = TimeToThePrompt();
  const unsigned seed = std::random_device{}();
  std::atomic<int> next{0};
  std::mutex failuresLock;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (int run; (run = next.fetch_add(1)) < kRuns;) {
      std::mt19937 random(seed + static_cast<unsigned>(run));
      // Half the runs have the terminal's output stopped, so that the close
      // often finds a console line in the middle of its write.
      const bool outputStopped = run % 2 == 1;
      const auto delay = microseconds(std::uniform_int_distribution<long>(
          0, std::chrono::duration_cast<microseconds>(window).count())(random));
      const std::string failure = CheckClosedAt(delay, outputStopped);
      if (!failure.empty()) {
        std::lock_guard guard(failuresLock);
        failures.push_back("run " + std::to_string(run) + ", " + failure);
      }
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) workers.emplace_back(worker);
  for (std::thread& thread : workers) thread.join();

  for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 20); ++i) ADD_FAILURE() << failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kRuns << " runs failed (seed " << seed << ")";
}

}  // namespace
}  // namespace qmr::test
