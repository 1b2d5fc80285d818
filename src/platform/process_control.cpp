#include "platform/process_control.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

void RaiseBreakpoint() { ::raise(SIGTRAP); }

void IgnoreFileSizeAndPipeSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

void EndProcess(int status) { ::_exit(status); }

}  // namespace qmr::platform
