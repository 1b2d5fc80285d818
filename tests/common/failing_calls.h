#pragma once
// Stand-ins for the system calls a test swaps in through platform::Calls():
// a close that fails after closing, and a write to a full disk.
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace qmr::test {

// Closes `fd` (so no descriptor leaks) and reports EIO, as a close whose
// delayed write-back failed does.
inline int FailingClose(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}

inline ssize_t FullDiskWrite(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

}  // namespace qmr::test
