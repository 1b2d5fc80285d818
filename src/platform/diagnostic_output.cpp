/*
 * Sends diagnostic bytes either to descriptor 2 or to the end of a named file. Both paths share
 * one open helper, which retries interrupted opens, and one write loop, which keeps writing until
 * every byte is taken.
 */
#include "platform/diagnostic_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/guarded_open.h"

namespace qmr::platform {

namespace {

// Returns 0 once every byte is written, or else the errno of the first failing write. A write that
// took no bytes yields EIO, so the loop cannot spin.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int OpenForAppending(const char* path) {
  int fd;
  do {
    fd = OpenByName(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int RedirectStandardError(const char* path) {
  const int fd = OpenForAppending(path);
  if (fd < 0) {
    return errno;
  }
  if (fd != STDERR_FILENO) {
    // dup2 leaves the new descriptor 2 without close-on-exec, as a standard stream should be.
    const int result = ::dup2(fd, STDERR_FILENO);
    // errno is saved before close, which could overwrite it.
    const int error = result < 0 ? errno : 0;
    ::close(fd);
    return error;
  }
  // The descriptor landed on 2 itself (2 was closed): drop close-on-exec.
  ::fcntl(fd, F_SETFD, 0);
  return 0;
}

void WriteStandardError(const char* data, std::size_t size) { (void)WriteAll(STDERR_FILENO, data, size); }

int AppendToFile(const char* path, const char* data, std::size_t size) {
  const int fd = OpenForAppending(path);
  if (fd < 0) {
    return errno;
  }
  const int error = WriteAll(fd, data, size);
  ::close(fd);
  return error;
}

}  // namespace qmr::platform
