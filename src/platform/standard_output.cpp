#include "platform/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

namespace qmr::platform {

namespace {

// Looked at before main, while no file of the program's own can hold the
// descriptor yet.
const bool g_startedWithStandardOutput = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;

// A standard descriptor the process started without is held open on
// /dev/null, so that no file the program opens later takes its number: the
// result file opened as descriptor 2 would otherwise receive the run-time
// messages, and one opened as descriptor 1 the console lines. (Runs after the
// line above: same translation unit, later declaration.)
bool ReserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
  return true;
}

const bool g_standardDescriptorsReserved = ReserveStandardDescriptors();

}  // namespace

int StandardOutputHandle() {
  (void)g_standardDescriptorsReserved;
  return g_startedWithStandardOutput ? STDOUT_FILENO : -1;
}

}  // namespace qmr::platform
