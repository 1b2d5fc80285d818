#include "platform/process_control.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace qmr::platform {

bool DebuggerAttached() {
  // The status file is small; its "TracerPid:" line names the tracer, 0 for none.
  int fd;
  do {
    fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return false;
  }
  char text[4096];
  std::size_t size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, text + size, sizeof text - 1 - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
    if (size == sizeof text - 1) break;
  }
  ::close(fd);
  text[size] = '\0';
  const char* line = std::strstr(text, "\nTracerPid:");
  if (line == nullptr) {
    return false;
  }
  return std::strtol(line + std::strlen("\nTracerPid:"), nullptr, 10) != 0;
}

void RaiseBreakpoint() {
  // Ignored signals are still reported to a tracer, which decides: a
  // debugger stops, strace hands the signal on and it is dropped. raise
  // delivers it to this thread before it returns, so the disposition can be
  // put back at once.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  const bool swapped = ::sigaction(SIGTRAP, &ignore, &previous) == 0;
  // The console-control thread waits for SIGTRAP sent from outside, so it
  // is blocked in every thread; blocked, the breakpoint would stay pending
  // and no debugger would see it.
  sigset_t trap;
  sigemptyset(&trap);
  sigaddset(&trap, SIGTRAP);
  sigset_t mask;
  const bool unblocked = ::pthread_sigmask(SIG_UNBLOCK, &trap, &mask) == 0;
  ::raise(SIGTRAP);
  if (unblocked) {
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  }
  if (swapped) {
    ::sigaction(SIGTRAP, &previous, nullptr);
  }
}

void EndProcess(int status) { ::_exit(status); }

void EndProcessBySignal(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

bool RunInProcessCopy(void (*work)(), int patienceMilliseconds) {
  // An ignored SIGCHLD would reap the copy on its own and hide how it ended.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGCHLD, &byDefault, nullptr);
  // The C library's fork runs fork handlers that take the allocator's locks;
  // the system call alone copies the process as it stands.
#if defined(SYS_fork)
  const long pid = ::syscall(SYS_fork);
#else
  const long pid = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
#endif
  if (pid < 0) {
    return false;
  }
  if (pid == 0) {
    // A processor exception in the copy ends the copy, and nothing else:
    // the handlers it inherited would close the parent's units a second time.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
      ::sigaction(signal, &byDefault, nullptr);
    }
    work();
    ::_exit(0);
  }
  const auto child = static_cast<pid_t>(pid);
  int status = 0;
  for (int waited = 0; waited <= patienceMilliseconds; ++waited) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (done < 0 && errno != EINTR) {
      return false;
    }
    const timespec pause{0, 1000000};  // 1 ms
    ::nanosleep(&pause, nullptr);
  }
  ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

}  // namespace qmr::platform
