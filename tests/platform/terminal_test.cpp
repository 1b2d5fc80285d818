// The console input on the controlling terminal, each case in a child
// process of its own (the terminal state is per process and set once): the
// mode switch, the pending count, and the restore from any thread.
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace qmr::platform {
namespace {

// What a child found, written by the child as text and compared by the test.
struct ChildReport {
  bool exited = false;
  std::string text;
};

void Say(const std::string& text) {
  const std::string line = text + "\n";
  (void)::write(STDERR_FILENO, line.data(), line.size());
}

std::string ModeOf(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return "no mode";
  std::string text;
  text += (mode.c_lflag & ICANON) ? "icanon " : "-icanon ";
  text += (mode.c_lflag & ECHO) ? "echo " : "-echo ";
  text += (mode.c_lflag & ISIG) ? "isig" : "-isig";
  return text;
}

// Runs `body` in a child whose controlling terminal is a fresh pty (or none),
// feeding `typed` to the terminal first; the child reports on its stderr.
ChildReport InChild(bool withTerminal, const std::string& typed, const std::function<void()>& body) {
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  int master = -1;
  const pid_t pid = withTerminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
  if (pid == 0) {
    ::dup2(report[1], STDERR_FILENO);
    if (!withTerminal) ::setsid();
    body();
    _exit(0);
  }
  ::close(report[1]);
  if (master >= 0 && !typed.empty()) (void)::write(master, typed.data(), typed.size());
  ChildReport result;
  char buffer[512];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) result.text.append(buffer, n);
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (master >= 0) ::close(master);
  result.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Waits, a bounded time, for both typed bytes to reach the terminal.
void AwaitTwoPendingBytes() {
  for (int i = 0; i < 400 && PendingConsoleInputBytes() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(Terminal, WithoutAControllingTerminalThereIsNoInputAndRestoreIsHarmless) {
  const ChildReport child = InChild(false, "", [] {
    RestoreTerminalMode();
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(std::to_string(PendingConsoleInputBytes()));
    RestoreTerminalMode();
    RestoreTerminalMode();
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "none\nnone\n0\n");
}

TEST(Terminal, FirstPrepareSwitchesToSingleKeysAndRestoreKeepsWhatWasTyped) {
  const ChildReport child = InChild(true, "ab", [] {
    Say(ModeOf(STDIN_FILENO));
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(ModeOf(STDIN_FILENO));
    AwaitTwoPendingBytes();
    Say(std::to_string(PendingConsoleInputBytes()));
    Say(std::to_string(PendingConsoleInputBytes()));  // counting takes nothing away
    // From another thread, twice.
    std::thread([] { RestoreTerminalMode(); }).join();
    RestoreTerminalMode();
    Say(ModeOf(STDIN_FILENO));
    // The typed bytes are still there, now as a finished line.
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    char bytes[8] = {};
    const ssize_t n = ::poll(&ready, 1, 2000) == 1 ? ::read(STDIN_FILENO, bytes, sizeof bytes) : -1;
    Say(n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : "nothing");
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "icanon echo isig\nopen\n-icanon -echo isig\n2\n2\nicanon echo isig\nab\n");
}

TEST(Terminal, RestoreBeforeTheFirstPollLeavesTheModeAlone) {
  const ChildReport child = InChild(true, "", [] {
    RestoreTerminalMode();  // the run is ending before the wait began
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(ModeOf(STDIN_FILENO));
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "open\nicanon echo isig\n");
}

// Hands the terminal's foreground to `group` as a shell's job control does
// (the caller is not stopped for it).
void GiveForegroundTo(pid_t group) {
  ::signal(SIGTTOU, SIG_IGN);
  (void)::tcsetpgrp(STDIN_FILENO, group);
  ::signal(SIGTTOU, SIG_DFL);
}

TEST(Terminal, OnlyTheForegroundSwitchesAndTheEndGivesBackItsModeFromTheBackgroundToo) {
  const ChildReport child = InChild(true, "", [] {
    // Another process group, as a shell's next job, takes the foreground.
    const pid_t other = ::fork();
    if (other == 0) {
      ::pause();
      _exit(0);
    }
    ::setpgid(other, other);
    GiveForegroundTo(other);
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(ConsoleInBackground() ? "background" : "foreground");
    Say(ModeOf(STDIN_FILENO));

    GiveForegroundTo(::getpgrp());  // `fg`
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(ConsoleInBackground() ? "background" : "foreground");
    Say(ModeOf(STDIN_FILENO));

    // A wrapper left: the terminal went to someone else with the key wait's
    // mode in force. The end gives it back all the same, and SIGTTOU, left
    // at its default, does not stop the process for it.
    GiveForegroundTo(other);
    Say(RestoreTerminalMode() ? "restored" : "refused");
    Say(ModeOf(STDIN_FILENO));
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text,
            "open\nbackground\nicanon echo isig\n"
            "open\nforeground\n-icanon -echo isig\n"
            "restored\nicanon echo isig\n");
}

TEST(Terminal, RestoreLeavesAModeSomeoneElseSetSince) {
  const ChildReport child = InChild(true, "", [] {
    Say(PrepareConsoleInput() ? "open" : "none");
    // A shell's line editor took the terminal over with a mode of its own.
    termios editor{};
    ::tcgetattr(STDIN_FILENO, &editor);
    editor.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &editor);
    Say(RestoreTerminalMode() ? "restored" : "refused");
    termios now{};
    ::tcgetattr(STDIN_FILENO, &now);
    Say(ModeOf(STDIN_FILENO) + ((now.c_iflag & ICRNL) ? " icrnl" : " -icrnl"));
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "open\nrestored\n-icanon -echo isig -icrnl\n");
}

TEST(Terminal, WithoutADescriptorForTheTerminalTheStandardInputIsTheConsoleInput) {
  const ChildReport child = InChild(true, "ab", [] {
    // No descriptor is left for /dev/tty.
    const rlimit three{3, 3};
    ::setrlimit(RLIMIT_NOFILE, &three);
    Say(PrepareConsoleInput() ? "open" : "none");
    Say(ModeOf(STDIN_FILENO));
    AwaitTwoPendingBytes();
    Say(std::to_string(PendingConsoleInputBytes()));
    RestoreTerminalMode();
    Say(ModeOf(STDIN_FILENO));
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "open\n-icanon -echo isig\n2\nicanon echo isig\n");
}

// `setsid qmr &` at a shell's prompt: the standard handles are still the
// shell's terminal, but it is no longer this process's. Nothing typed there
// is meant for it, and the shell's mode is not its to change.
TEST(Terminal, AStandardHandleOnAnotherSessionsTerminalIsNoConsoleInput) {
  const ChildReport child = InChild(true, "", [] {
    // The terminal's session leader cannot leave its session; a child can.
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setsid() < 0) Say("setsid failed");
      Say(PrepareConsoleInput() ? "open" : "none");
      Say(ConsoleInputAbsent() ? "absent" : "present");
      Say(ModeOf(STDIN_FILENO));
      _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "none\nabsent\nicanon echo isig\n");
}

// Only a terminal whose other side has gone counts as hung up; a live one,
// a file, a pipe and a handle that is not open do not.
TEST(Terminal, HungUpOnlyOnceTheOtherSideOfTheTerminalHasGone) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int nullDevice = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(nullDevice, 0);

  EXPECT_FALSE(TerminalHungUp(slave)) << "live terminal";
  EXPECT_FALSE(TerminalHungUp(master)) << "live terminal, other side";
  EXPECT_FALSE(TerminalHungUp(pipeEnds[1])) << "pipe";
  ::close(pipeEnds[0]);
  EXPECT_FALSE(TerminalHungUp(pipeEnds[1])) << "pipe without a reader";
  EXPECT_FALSE(TerminalHungUp(nullDevice)) << "character device that is no terminal";
  EXPECT_FALSE(TerminalHungUp(-1)) << "no handle";

  ::close(master);  // the window is closed
  EXPECT_TRUE(TerminalHungUp(slave));

  ::close(slave);
  EXPECT_FALSE(TerminalHungUp(slave)) << "closed handle";
  ::close(pipeEnds[1]);
  ::close(nullDevice);
}

}  // namespace
}  // namespace qmr::platform
