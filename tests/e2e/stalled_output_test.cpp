// A run whose main thread is blocked for good in a write (standard output a
// pipe nobody reads, the result file a full FIFO, standard error stalled
// while a severe message goes out) still ends on a control signal, with the
// signal's own status, and the result file holds whole records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace qmr::test {
namespace {

using std::chrono::seconds;

// A pipe whose buffer is already full and whose reader never reads: a
// write to it blocks until the pipe is closed.
struct FullPipe {
  int read = -1;
  int write = -1;
  FullPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    read = ends[0];
    write = ends[1];
    Fill(write);
  }
  ~FullPipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;

  static void Fill(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(512, 'z');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::fcntl(fd, F_SETFL, flags);
  }
};

using Settings = std::vector<std::pair<const char*, const char*>>;

// qmr in `dir` without a terminal; -1 for a stream sends it to a file in `dir`.
pid_t Spawn(const TempDir& dir, int stdoutFd, int stderrFd, const Settings& settings = {}) {
  const std::string out = (dir / "out").string();
  const std::string err = (dir / "err").string();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setsid();
  if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
  ::dup2(stdoutFd >= 0 ? stdoutFd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
  ::dup2(stderrFd >= 0 ? stderrFd : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
  for (const auto& [name, value] : settings) ::setenv(name, value, 1);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  ::execl(QMR_BINARY, QMR_BINARY, static_cast<char*>(nullptr));
  ::_exit(127);
}

// How the signal ends the run: by the signal itself (0) or with an exit status.
struct SignalCase {
  int signal;
  int exitStatus;  // -1: killed by the signal
  const char* message;
};

constexpr SignalCase kSignals[] = {
    {SIGTERM, -1, ""},
    {SIGINT, 130, "trovik: error (200): program aborting due to control-C event\r\r\n"},
    {SIGQUIT, 1, "trovik: error (200): program aborting due to control-BREAK event\r\r\n"},
    {SIGHUP, 2, "trovik: error (200): program aborting due to window-CLOSE event\r\r\n"},
};

void ExpectEndedBy(const Ending& ending, const SignalCase& expected) {
  ASSERT_TRUE(ending.ended) << "still running long after the signal";
  if (expected.exitStatus < 0) {
    ASSERT_TRUE(WIFSIGNALED(ending.status)) << "status " << ending.status;
    EXPECT_EQ(WTERMSIG(ending.status), expected.signal);
  } else {
    ASSERT_TRUE(WIFEXITED(ending.status)) << "status " << ending.status;
    EXPECT_EQ(WEXITSTATUS(ending.status), expected.exitStatus);
  }
}

TEST(StalledOutput, StandardOutputOnAFullPipe) {
  // The console lines come after the whole report went to the file: the main
  // thread blocks on the first of them, and Ctrl+C there ends with 130 as
  // the report is not complete without them.
  for (const SignalCase& expected : kSignals) {
    SCOPED_TRACE(::testing::Message() << "signal " << expected.signal);
    TempDir dir;
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    const pid_t pid = Spawn(dir, pipe.write, -1);
    ASSERT_GT(pid, 0);
    const bool blocked = WaitUntilBlockedInWrite(pid, seconds(20));
    ::kill(pid, expected.signal);
    const Ending ending = WaitWithDeadline(pid, seconds(20));
    ASSERT_TRUE(blocked) << "never blocked in the console write";
    ExpectEndedBy(ending, expected);
    EXPECT_EQ(ReadFileBytes(dir / kResultFile), ExpectedReport());
    const std::string err = ReadFileBytes(dir / "err");
    if (*expected.message == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind(expected.message, 0), 0u) << err;
    }
  }
}

TEST(StalledOutput, ResultFileAFullFifo) {
  for (const SignalCase& expected : {kSignals[0], kSignals[1]}) {
    SCOPED_TRACE(::testing::Message() << "signal " << expected.signal);
    TempDir dir;
    const std::string fifo = (dir / kResultFile).string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Held open for reading and writing here, so that qmr's open does not
    // wait for a reader and its first record meets a full buffer.
    const int end = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(end, 0);
    FullPipe::Fill(end);
    const pid_t pid = Spawn(dir, -1, -1);
    ASSERT_GT(pid, 0);
    const bool blocked = WaitUntilBlockedInWrite(pid, seconds(20));
    ::kill(pid, expected.signal);
    const Ending ending = WaitWithDeadline(pid, seconds(20));
    ::close(end);
    ASSERT_TRUE(blocked) << "never blocked in the write to the FIFO";
    ExpectEndedBy(ending, expected);
  }
}

TEST(StalledOutput, StandardErrorStalledDuringASevereMessage) {
  // The main thread holds the end of the run while it writes its message;
  // the signal ends the run without a message of its own (there is no
  // stream left to write it to) and with its own status.
  for (const SignalCase& expected : {kSignals[0], kSignals[1]}) {
    SCOPED_TRACE(::testing::Message() << "signal " << expected.signal);
    TempDir dir;
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    const pid_t pid = Spawn(dir, -1, pipe.write, {{"TROV_BLOCKSIZE", "-1"}});
    ASSERT_GT(pid, 0);
    const bool blocked = WaitUntilBlockedInWrite(pid, seconds(20));
    ::kill(pid, expected.signal);
    const Ending ending = WaitWithDeadline(pid, seconds(20));
    ASSERT_TRUE(blocked) << "never blocked writing the message";
    ExpectEndedBy(ending, expected);
  }
}

}  // namespace
}  // namespace qmr::test
