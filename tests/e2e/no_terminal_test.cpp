// qmr started with no terminal at all (a session of its own, as under cron or
// CI): no key can ever end its wait, so it sleeps instead of polling, and the
// interrupt signal still ends it the way Ctrl+C does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// Reads what is available on `fd` into `into`, waiting at most `wait`.
// False once the writing end is closed.
bool ReadSome(int fd, std::string& into, milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

TEST(NoTerminal, WaitSleepsAndInterruptStillEndsIt) {
  TempDir dir;
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    if (::chdir(dir.path().c_str()) != 0) _exit(126);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::execl(QMR_BINARY, QMR_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);

  std::string console;
  const auto deadline = steady_clock::now() + seconds(60);
  while (console != kConsoleRecords && steady_clock::now() < deadline &&
         ReadSome(out[0], console, milliseconds(50))) {
  }
  EXPECT_EQ(console, kConsoleRecords);

  // Only the wait's own second counts: the report before it takes a good
  // part of 0.2 s of processor time in the sanitizer build on a busy machine.
  const double before = CpuSeconds(pid);
  std::this_thread::sleep_for(seconds(1));
  const double used = CpuSeconds(pid) - before;
  int status = 0;
  const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
  EXPECT_TRUE(running) << "ended on its own with status " << status;
  EXPECT_LT(used, 0.2) << "processor seconds used by the wait";

  if (running) {
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    std::string messages;
    while (ReadSome(err[0], messages, milliseconds(100)) && steady_clock::now() < deadline) {
    }
    pid_t reaped = 0;
    while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0 && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    if (reaped == 0) {
      ::kill(pid, SIGKILL);
      reaped = ::waitpid(pid, &status, 0);
    }
    ASSERT_EQ(reaped, pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(messages.rfind("trovik: error (200): program aborting due to control-C event\r\r\n", 0), 0u)
        << messages;
  } else {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(out[0]);
  ::close(err[0]);
  EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
}

}  // namespace
}  // namespace qmr::test
