#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qmr::platform {

namespace {

// The restore may run in a signal handler or on another thread while the
// main thread is in the middle of its first poll, so everything it reads is
// either an atomic or written before `g_modeSaved` is published.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

enum class InputState : std::uint8_t { NotOpened, Failed, Open, HungUp };

InputState g_inputState = InputState::NotOpened;  // main thread only (under the console lock)
std::atomic<int> g_terminal{-1};
termios g_originalMode{};
std::atomic<bool> g_modeSaved{false};
std::atomic<bool> g_ending{false};

// Only the terminal's foreground process group owns its mode. A program that
// was put in the background must not overwrite the mode the shell set for
// itself in the meantime (and would be stopped by SIGTTOU trying).
bool OwnsTerminal(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground >= 0 && foreground == ::getpgrp();
}

void SwitchToSingleKeyInput(int fd) {
  termios mode = g_originalMode;
  // Bytes become readable as they arrive, not at the end of a line, and are
  // not shown. ISIG stays as it was: Ctrl+C and Ctrl+\ still raise signals.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // TCSANOW: nothing typed so far is discarded; it is the key we wait for.
  ::tcsetattr(fd, TCSANOW, &mode);
}

}  // namespace

bool PrepareConsoleInput() {
  switch (g_inputState) {
    case InputState::Open: return true;
    case InputState::Failed:
    case InputState::HungUp: return false;
    case InputState::NotOpened: break;
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    g_inputState = InputState::Failed;
    return false;
  }
  g_inputState = InputState::Open;
  g_terminal.store(fd);
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) {
    return true;  // the pending count still works; there is just no mode to change
  }
  g_originalMode = mode;
  g_modeSaved.store(true);
  if (!g_ending.load()) {
    SwitchToSingleKeyInput(fd);
  }
  // A restore that ran while the mode was being switched may have been
  // overtaken by the switch; the process is ending, so put the mode back.
  if (g_ending.load()) {
    ::tcsetattr(fd, TCSANOW, &g_originalMode);
  }
  return true;
}

bool ConsoleInputAbsent() { return g_inputState == InputState::Failed || g_inputState == InputState::HungUp; }

std::uint32_t PendingConsoleInputBytes() {
  const int fd = g_terminal.load();
  if (fd < 0) {
    return 0;
  }
  int count = 0;
  if (::ioctl(fd, FIONREAD, &count) != 0) {
    // Asked only when the count fails, so a live terminal's poll costs one
    // call as before.
    if (TerminalHungUp(fd)) {
      g_inputState = InputState::HungUp;
    }
    return 0;
  }
  if (count <= 0) {
    return 0;
  }
  return static_cast<std::uint32_t>(count);
}

bool TerminalHungUp(int fd) {
  if (fd < 0) {
    return false;
  }
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) {
    // A terminal that has hung up refuses its mode with EIO; anything that
    // is not a terminal says ENOTTY (or EBADF when it is not open at all).
    return errno == EIO;
  }
  // Still a terminal by its mode: while its other side is going away the
  // hang-up shows as POLLHUP before the mode is refused.
  pollfd state{fd, 0, 0};
  return ::poll(&state, 1, 0) == 1 && (state.revents & POLLHUP) != 0;
}

void RestoreTerminalMode() {
  const int savedErrno = errno;
  g_ending.store(true);
  if (g_modeSaved.load()) {
    const int fd = g_terminal.load();
    if (fd >= 0 && OwnsTerminal(fd)) {
      // TCSANOW, never a flush: the key that ended the wait stays unread for
      // whatever reads the terminal next.
      ::tcsetattr(fd, TCSANOW, &g_originalMode);
    }
  }
  errno = savedErrno;
}

}  // namespace qmr::platform
