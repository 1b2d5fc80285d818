// Control events at random instants of a run, from its start to the key
// wait, many runs side by side: every run ends (no hang), with message 200
// and its event's status (130 for Ctrl+C before the report is complete), and
// the result file is always the old file untouched or a prefix of whole
// records of the report, with records written at once or held.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

extern char** environ;

namespace qmr::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

#ifdef QMR_SANITIZED_BUILD
constexpr int kRuns = 200;
#else
constexpr int kRuns = 2000;
#endif
constexpr int kWorkers = 8;
// A run that has not ended this long after its signal hangs.
constexpr auto kDeadline = std::chrono::seconds(60);

struct Event {
  int signal;
  const char* name;
  int status;  // in the wait; Ctrl+C before the report is complete gives 130
};
constexpr Event kEvents[] = {
    {SIGINT, "control-C", 0}, {SIGQUIT, "control-BREAK", 1}, {SIGHUP, "window-CLOSE", 2}};

// How a run starts: with or without an older, longer result file in its
// place, and with records written at once or held until the end.
struct RunSetup {
  bool oldFile = false;
  bool held = false;
  bool nothingBlocked = false;  // started as a shell starts it (nothing blocked), past its first instructions
};

// Longer than the report and without a record end, so that any of it left
// behind new records shows.
const std::string kOldFile(6000, 'o');

// The run-time switches of the test's own environment stay out; `held`
// adds the one that holds records.
std::vector<char*> CleanEnvironment(bool held = false) {
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text = *variable;
    if (!text.starts_with("TRV") && !text.starts_with("TROV") && !text.starts_with("TBK_")) {
      environment.push_back(*variable);
    }
  }
  static char kHold[] = "TROV_BUFFERED=yes";
  if (held) environment.push_back(kHold);
  environment.push_back(nullptr);
  return environment;
}

sigset_t ControlSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const Event& event : kEvents) sigaddset(&signals, event.signal);
  return signals;
}

// qmr in `dir`, with no terminal (a session of its own), standard output and
// error in files, and the control signals blocked from the first
// instruction on: a signal sent before the run time is ready stays pending
// for it instead of ending the process by its default action.
pid_t Spawn(const TempDir& dir, bool held = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string out = (dir / "out").string();
  const std::string err = (dir / "err").string();
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const sigset_t blocked = ControlSignals();
  sigset_t byDefault;
  sigfillset(&byDefault);
  posix_spawnattr_setsigmask(&attributes, &blocked);
  posix_spawnattr_setsigdefault(&attributes, &byDefault);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  std::vector<char*> environment = CleanEnvironment(held);
  char* argv[] = {const_cast<char*>(QMR_BINARY), nullptr};
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, QMR_BINARY, &actions, &attributes, argv, environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

const std::string kNoTracing = "cannot trace";

// The same start with nothing blocked, under a tracer that lets qmr run its
// first `steps` instructions one at a time and then leaves it: when this
// returns, those instructions have run. -1 when the child cannot be traced.
pid_t SpawnPastItsFirstInstructions(const TempDir& dir, int steps) {
  const std::string out = (dir / "out").string();
  const std::string err = (dir / "err").string();
  std::vector<char*> environment = CleanEnvironment();
  char* argv[] = {const_cast<char*>(QMR_BINARY), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    for (const Event& event : kEvents) ::signal(event.signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
    ::execve(QMR_BINARY, argv, environment.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  // Stopped by the exec, before the program's first instruction.
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
  for (int step = 0; step < steps; ++step) {
    if (::ptrace(PTRACE_SINGLESTEP, pid, nullptr, nullptr) != 0) break;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
  }
  ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
  return pid;
}

// The same start, with `signal` already sent before qmr's first instruction.
pid_t SpawnWithSignalWaiting(const TempDir& dir, int signal) {
  const std::string out = (dir / "out").string();
  const std::string err = (dir / "err").string();
  std::vector<char*> environment = CleanEnvironment();
  char* argv[] = {const_cast<char*>(QMR_BINARY), nullptr};
  const sigset_t blocked = ControlSignals();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setsid();
  if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
  ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
  ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
  for (const Event& event : kEvents) ::signal(event.signal, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  ::kill(::getpid(), signal);  // pending through the exec
  ::execve(QMR_BINARY, argv, environment.data());
  ::_exit(127);
}

// Spawn to the key wait (the prompt on standard output), the longest of a
// few runs made `together` at a time.
Clock::duration TimeToTheWait(int together) {
  std::mutex lock;
  Clock::duration longest{};
  auto measure = [&] {
    for (int i = 0; i < 2; ++i) {
      TempDir dir;
      const auto start = Clock::now();
      const pid_t pid = Spawn(dir);
      if (pid < 0) return;
      while (ReadFileBytes(dir / "out").find("tasta") == std::string::npos &&
             Clock::now() - start < kDeadline) {
        std::this_thread::sleep_for(microseconds(50));
      }
      const Clock::duration taken = Clock::now() - start;
      ::kill(pid, SIGQUIT);
      (void)WaitWithDeadline(pid, kDeadline);
      std::lock_guard guard(lock);
      longest = std::max(longest, taken);
    }
  };
  std::vector<std::thread> measurers;
  for (int i = 0; i < together; ++i) measurers.emplace_back(measure);
  for (std::thread& thread : measurers) thread.join();
  return longest > Clock::duration::zero() ? longest : std::chrono::milliseconds(20);
}

bool IsPrefixOfWholeRecords(const std::string& bytes, const std::string& report) {
  return report.starts_with(bytes) && (bytes.empty() || bytes.ends_with("\r\n"));
}

// An empty string when the run ended as it must, else what went wrong.
// A negative `delay` sends the signal before qmr starts.
std::string CheckRun(const Event& event, Clock::duration delay, bool& inTheWait, RunSetup setup = {}) {
  TempDir dir;
  if (setup.oldFile) WriteFileBytes(dir / kResultFile, kOldFile);
  const bool beforeTheStart = delay < Clock::duration::zero();
  // Past its first instructions: the program's entry blocks the signals
  // with its first system call, a few instructions in.
  constexpr int kFirstInstructions = 16;
  const pid_t pid = beforeTheStart          ? SpawnWithSignalWaiting(dir, event.signal)
                    : setup.nothingBlocked ? SpawnPastItsFirstInstructions(dir, kFirstInstructions)
                                           : Spawn(dir, setup.held);
  if (pid < 0) return setup.nothingBlocked ? kNoTracing : "cannot start qmr";
  if (!beforeTheStart) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, event.signal);
  }
  const Ending ending = WaitWithDeadline(pid, kDeadline);
  std::string where = std::string(event.name) + (setup.oldFile ? ", old file" : "") +
                      (setup.held ? ", held records" : "") + (setup.nothingBlocked ? ", nothing blocked" : "") +
                      " after " +
                      std::to_string(std::chrono::duration_cast<microseconds>(delay).count()) + " us: ";
  if (!ending.ended) return where + "hangs";
  if (!WIFEXITED(ending.status)) return where + "ended by signal " + std::to_string(WTERMSIG(ending.status));
  const int status = WEXITSTATUS(ending.status);
  const std::string err = ReadFileBytes(dir / "err");
  const std::string message =
      std::string("trovik: error (200): program aborting due to ") + event.name + " event\r\r\n";
  if (!err.starts_with(message)) return where + "standard error: " + err.substr(0, 200);
  const std::string file = ReadFileBytes(dir / kResultFile);
  if (!IsPrefixOfWholeRecords(file, ExpectedReport()) && !(setup.oldFile && file == kOldFile)) {
    return where + "the file is neither the old one nor a prefix of whole records (" +
           std::to_string(file.size()) + " bytes)";
  }
  inTheWait = status == event.status;
  if (event.signal == SIGINT && status == 130) return {};
  if (status != event.status) return where + "status " + std::to_string(status);
  if (event.signal == SIGINT && (file != ExpectedReport() || ReadFileBytes(dir / "out") != kConsoleRecords)) {
    return where + "status 0 for an incomplete report";
  }
  return {};
}

TEST(ControlStress, SignalsAtRandomInstantsNeverHangAndLeaveWholeRecords) {
  // How long a run takes to its wait alone, and side by side with as many as
  // the stress runs at once (on a small machine several times as long). Half
  // the events fall within the first, mostly during the report; the other
  // half within a quarter past the second, so that a good share come in the
  // wait however the runs' times spread.
  const Clock::duration alone = TimeToTheWait(1);
  const Clock::duration sideBySide = std::max(alone, TimeToTheWait(kWorkers)) * 5 / 4;
  const unsigned seed = 20261214;
  std::atomic<int> next{0};
  std::atomic<int> interrupted{0};
  std::atomic<int> inWait{0};
  std::mutex failuresLock;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (int run; (run = next.fetch_add(1)) < kRuns;) {
      std::mt19937 random(seed + static_cast<unsigned>(run));
      const Event& event = kEvents[std::uniform_int_distribution<int>(0, 2)(random)];
      const Clock::duration window = std::bernoulli_distribution(0.5)(random) ? alone : sideBySide;
      const auto delay = microseconds(std::uniform_int_distribution<long>(
          0, std::chrono::duration_cast<microseconds>(window).count())(random));
      const RunSetup setup{std::bernoulli_distribution(0.5)(random),
                           std::bernoulli_distribution(0.5)(random)};
      bool inTheWait = false;
      const std::string failure = CheckRun(event, delay, inTheWait, setup);
      if (!failure.empty()) {
        std::lock_guard guard(failuresLock);
        failures.push_back("run " + std::to_string(run) + ", " + failure);
      } else if (event.signal == SIGINT) {
        ++(inTheWait ? inWait : interrupted);
      }
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) workers.emplace_back(worker);
  for (std::thread& thread : workers) thread.join();

  for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 20); ++i) ADD_FAILURE() << failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kRuns << " runs failed (seed " << seed << ")";
  // The instants spread over the whole run: both endings of Ctrl+C occur.
  RecordProperty("interrupted", interrupted.load());
  RecordProperty("inWait", inWait.load());
  EXPECT_GT(interrupted.load(), 0);
  EXPECT_GT(inWait.load(), 0);
}

// A signal already waiting when the run time starts: before anything is written.
TEST(ControlStress, EventAtTheVeryStartEndsBeforeTheReportWithItsStatus) {
  for (const Event& event : kEvents) {
    bool inTheWait = false;
    EXPECT_EQ(CheckRun(event, -std::chrono::microseconds(1), inTheWait), "");
    if (event.signal == SIGINT) {
      EXPECT_FALSE(inTheWait) << "Ctrl+C at the start must end with 130";
    }
  }
}

// Started as a shell starts it, with nothing blocked, and let go after its
// first instructions (under a tracer, stepped one instruction at a time):
// an event in the next millisecond and a half, while the program is still
// setting itself up, ends the run as it does later (message 200, status 1
// or 2, 130 for Ctrl+C), never by the signal's default action. Only a
// signal sent while the system is still loading the program (before its
// first instruction) cannot be held by it, so the test starts after that.
TEST(ControlStress, EventInTheFirstMillisecondsWithNothingBlockedByTheStarter) {
#ifdef QMR_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizers' build is linked dynamically: its loader runs before the program's "
                  "first instruction, and its holding starts later";
#else
  constexpr int kEarlyRuns = 60;
  std::vector<std::string> failures;
  std::mt19937 random(20261215);
  for (int run = 0; run < kEarlyRuns; ++run) {
    const Event& event = kEvents[run % 3];
    const auto delay = microseconds(std::uniform_int_distribution<long>(0, 1500)(random));
    bool inTheWait = false;
    const std::string failure = CheckRun(event, delay, inTheWait, RunSetup{.nothingBlocked = true});
    if (failure == kNoTracing) GTEST_SKIP() << "this system does not let the test trace its child";
    if (!failure.empty()) failures.push_back("run " + std::to_string(run) + ", " + failure);
  }
  for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 10); ++i) ADD_FAILURE() << failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kEarlyRuns << " runs failed";
#endif
}

}  // namespace
}  // namespace qmr::test
