#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace qmr::platform {

namespace {

// The give-back may run in a signal handler or on another thread while the
// main thread is switching the mode, so everything it reads is either an
// atomic or written before the atomic that publishes it.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

enum class InputState : std::uint8_t { NotOpened, Failed, Open, HungUp };

InputState g_inputState = InputState::NotOpened;  // main thread only (under the console lock)
bool g_inBackground = false;                      // likewise
std::atomic<int> g_terminal{-1};

// The mode found before a switch and the mode the switch left in force (as
// the terminal reports it back). A switch fills the slot not published and
// then publishes it, so a give-back on another thread reads a whole pair.
struct ModePair {
  termios original;
  termios switched;
};
ModePair g_modes[2]{};
std::atomic<int> g_published{-1};

enum ModeState : int { kNotSwitched, kSwitched, kGivenBack };
std::atomic<int> g_modeState{kNotSwitched};
std::atomic<bool> g_ending{false};

enum class Foreground { Ours, Other, HungUp };

// Only the terminal's foreground process group owns its mode. A program put
// in the background must not overwrite the mode the shell set for itself in
// the meantime (and would be stopped by SIGTTOU trying).
Foreground ForegroundOf(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  if (foreground < 0) {
    // EIO: the terminal hung up. Anything else: it is not this process's
    // controlling terminal (a standard handle taken in its place), where no
    // job control applies and the mode is the process's to change.
    return errno == EIO ? Foreground::HungUp : Foreground::Ours;
  }
  return foreground == ::getpgrp() ? Foreground::Ours : Foreground::Other;
}

// The parts of a mode a shell's line editor and the key wait set
// differently; the hardware settings are the driver's.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Every signal that can arrive from outside is held off while the main
// thread switches the mode or gives it back, so that no handler sees a half
// switch: the job-control handlers (which run on that thread), the parking
// signal (a thread parked between the change and its publication would
// leave a mode that no ending knows to put back) and the control signals
// when they are handled in place on this thread (their ending would run in
// that same gap). The faults stay deliverable, and so do SIGTTOU and
// SIGTTIN: a mode change from the background must still stop the process.
// SIGTTOU and SIGTTIN run their handler in the middle of the change, which
// is told so (TerminalModeChangeInProgress) and only stops the process.
std::atomic<bool> g_changeInProgress{false};

class SignalsHeldOff {
 public:
  SignalsHeldOff() {
    sigset_t held;
    sigfillset(&held);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT, SIGTTOU, SIGTTIN}) {
      sigdelset(&held, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    g_changeInProgress.store(true);
  }
  ~SignalsHeldOff() {
    g_changeInProgress.store(false);
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalsHeldOff(const SignalsHeldOff&) = delete;
  SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

 private:
  sigset_t previous_;
};

// Puts the published original back when the mode in force is still the
// switched one. True when there was nothing to do or it was done.
bool PutBackIfOurs() {
  if (g_modeState.load() != kSwitched) {
    return true;
  }
  const int fd = g_terminal.load();
  const int slot = g_published.load();
  if (fd < 0 || slot < 0) {
    return true;
  }
  termios current{};
  if (::tcgetattr(fd, &current) == 0) {
    if (!SameMode(current, g_modes[slot].switched)) {
      // Someone else set the mode since (a shell that took the terminal
      // back): it is theirs now.
      g_modeState.store(kGivenBack);
      return true;
    }
  } else if (errno == EIO) {
    g_modeState.store(kGivenBack);  // hung up: there is no mode left to give back
    return true;
  }
  // A background process is stopped by SIGTTOU when it changes the mode;
  // the change is made anyway, as the mode in force is the one this process
  // set and nobody else will put it back.
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &ttou, &previous);
  // TCSANOW, never a flush: the key that ended the wait stays unread for
  // whatever reads the terminal next. One more try after a refusal (a
  // signal may interrupt the change).
  bool done = ::tcsetattr(fd, TCSANOW, &g_modes[slot].original) == 0;
  if (!done) {
    done = ::tcsetattr(fd, TCSANOW, &g_modes[slot].original) == 0 || errno == EIO;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (done) {
    g_modeState.store(kGivenBack);
  }
  return done;
}

// Switches `fd` to single-key input. Returns false when the terminal has
// hung up; async-signal-safe.
bool SwitchToSingleKeyInput(int fd) {
  termios current{};
  if (::tcgetattr(fd, &current) != 0) {
    return errno != EIO;
  }
  const int slot = g_published.load();
  termios switched{};
  int target = slot;
  if (slot >= 0 && SameMode(current, g_modes[slot].switched)) {
    switched = g_modes[slot].switched;  // already in force (a stop that did not give it back)
  } else {
    switched = current;
    // Bytes become readable as they arrive, not at the end of a line, and
    // are not shown. ISIG stays as it was: Ctrl+C and Ctrl+\ still raise
    // signals, Ctrl+Z still stops.
    switched.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    switched.c_cc[VMIN] = 1;
    switched.c_cc[VTIME] = 0;
    target = slot < 0 ? 0 : 1 - slot;
  }
  // TCSANOW: nothing typed so far is discarded; it is the key we wait for.
  if (::tcsetattr(fd, TCSANOW, &switched) != 0) {
    return errno != EIO;
  }
  if (target != slot) {
    g_modes[target].original = current;
    // The mode as the terminal keeps it, for the give-back to recognise.
    if (::tcgetattr(fd, &g_modes[target].switched) != 0) {
      g_modes[target].switched = switched;
    }
    g_published.store(target);
  }
  g_modeState.store(kSwitched);
  // A give-back that ran while the mode was being switched may have been
  // overtaken by the switch; the process is ending, so put the mode back.
  if (g_ending.load()) {
    (void)PutBackIfOurs();
  }
  return true;
}

bool IsUsableTerminal(int fd, bool& hungUp) {
  termios mode{};
  if (::tcgetattr(fd, &mode) == 0) {
    return true;
  }
  hungUp = hungUp || errno == EIO;
  return false;
}

// The system answers a terminal's session only to a process whose
// controlling terminal it is (ENOTTY to anyone else).
bool IsControllingTerminal(int fd) {
  const pid_t session = ::tcgetsid(fd);
  return session >= 0 && session == ::getsid(0);
}

// The controlling terminal, else a standard handle that is it; -1 when
// there is none. `hungUp` is set when a terminal was found hung up.
int OpenConsoleTerminal(bool& hungUp) {
  int fd = -1;
  do {
    fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    if (IsUsableTerminal(fd, hungUp)) {
      return fd;
    }
    ::close(fd);
  }
  // No descriptor left (EMFILE) or no /dev/tty in this file system: the
  // terminal the user types on is still there when a standard handle is it.
  // Only this session's own terminal counts: a process without one (setsid
  // at a shell's prompt) inherits the shell's terminal as its standard
  // handles, and would switch it under the shell and take the user's next
  // line for its key.
  for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
    if (IsUsableTerminal(standard, hungUp) && IsControllingTerminal(standard)) {
      return standard;
    }
  }
  return -1;
}

}  // namespace

bool PrepareConsoleInput() {
  switch (g_inputState) {
    case InputState::Open: break;
    case InputState::Failed:
    case InputState::HungUp: return false;
    case InputState::NotOpened: {
      bool hungUp = false;
      const int fd = OpenConsoleTerminal(hungUp);
      if (fd < 0) {
        g_inputState = hungUp ? InputState::HungUp : InputState::Failed;
        return false;
      }
      g_inputState = InputState::Open;
      g_terminal.store(fd);
      break;
    }
  }
  const int fd = g_terminal.load();
  const Foreground foreground = ForegroundOf(fd);
  if (foreground == Foreground::HungUp) {
    g_inputState = InputState::HungUp;
    return false;
  }
  // Back in the foreground after a time in the background, the mode in
  // force is whatever the shell left; it is switched again.
  const bool cameBack = g_inBackground && foreground == Foreground::Ours;
  const bool wentAway = !g_inBackground && foreground == Foreground::Other;
  g_inBackground = foreground == Foreground::Other;
  if (wentAway) {
    // Out of the foreground without a stop: a wrapper without job control
    // ran this process in its own group and has left, and the shell has
    // the terminal again. The mode goes back now, not at the end of a wait
    // that may last for ever, so that the shell is not left typing blind.
    // The ending still puts it back once more: a shell (bash) may have
    // taken the key wait's mode for its own as the wrapper left, and sets
    // it again for what it runs.
    const SignalsHeldOff heldOff;
    const bool switched = g_modeState.load() == kSwitched;
    if (PutBackIfOurs() && switched) {
      g_modeState.store(kSwitched);
    }
  }
  if (g_inBackground || g_ending.load() || (g_modeState.load() == kSwitched && !cameBack)) {
    return true;
  }
  const SignalsHeldOff heldOff;
  if (!SwitchToSingleKeyInput(fd)) {
    g_inputState = InputState::HungUp;
    return false;
  }
  return true;
}

bool ConsoleInputAbsent() { return g_inputState == InputState::Failed || g_inputState == InputState::HungUp; }

bool ConsoleInputHungUp() { return g_inputState == InputState::HungUp; }

bool ConsoleInBackground() { return g_inputState == InputState::Open && g_inBackground; }

void SleepWhileConsoleInBackground() {
  while (g_inputState == InputState::Open && g_inBackground) {
    const int fd = g_terminal.load();
    const Foreground foreground = ForegroundOf(fd);
    if (foreground == Foreground::HungUp || TerminalHungUp(fd)) {
      g_inputState = InputState::HungUp;
      return;
    }
    if (foreground == Foreground::Ours) {
      return;  // the next PrepareConsoleInput switches the mode
    }
    // A fifth of a second: the shell's `fg` also sends SIGCONT, whose
    // handler cuts the sleep short; the slices only catch a foreground
    // handed over without it.
    const timespec slice{0, 200'000'000};
    (void)::nanosleep(&slice, nullptr);
  }
}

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

bool RestoreTerminalMode() {
  const int savedErrno = errno;
  g_ending.store(true);
  const bool done = PutBackIfOurs();
  errno = savedErrno;
  return done;
}

void GiveBackTerminalMode() {
  const int savedErrno = errno;
  (void)PutBackIfOurs();
  errno = savedErrno;
}

void RetakeTerminalMode() {
  const int savedErrno = errno;
  const int fd = g_terminal.load();
  if (fd >= 0 && !g_ending.load() && g_modeState.load() != kNotSwitched &&
      ForegroundOf(fd) == Foreground::Ours) {
    (void)SwitchToSingleKeyInput(fd);
  }
  errno = savedErrno;
}

bool TerminalModeChangeInProgress() { return g_changeInProgress.load(); }

}  // namespace qmr::platform
