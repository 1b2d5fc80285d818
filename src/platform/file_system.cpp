/*
 * Wraps the POSIX file calls the program needs. It opens files, locking regular files opened
 * read-write, and classifies and describes error codes, including two of the program's own. It
 * also resolves relative names and writes, reads, truncates and closes. write, ftruncate, close
 * and fstat go through the table g_calls, which Calls() hands out by reference, so a replaced
 * entry is used by every call made through it. Results are 0 or an errno-style code rather than
 * exceptions.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "platform/guarded_open.h"
#include "platform/standard_output.h"

namespace qmr::platform {

namespace {

SystemCalls g_calls{::write, ::ftruncate, ::close, ::fstat};

// Every open is close-on-exec. For example, ReadWrite with CreateNew gives O_RDWR|O_CREAT|O_EXCL,
// which fails with EEXIST when the file exists.
int OpenFlags(Access access, Disposition disposition) {
  int flags = O_CLOEXEC | (access == Access::ReadWrite ? O_RDWR : O_RDONLY);
  switch (disposition) {
    case Disposition::OpenExisting: break;
    case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case Disposition::OpenAlways: flags |= O_CREAT; break;
  }
  return flags;
}

}  // namespace

SystemCalls& Calls() { return g_calls; }

OsErrorClass ClassifyOsError(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return OsErrorClass::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return OsErrorClass::AccessDenied;
    case EEXIST: return OsErrorClass::FileExists;
    case ENAMETOOLONG: return OsErrorClass::NameError;
    case EMFILE:
    case ENFILE: return OsErrorClass::TooManyOpenFiles;
    case kSharingViolation: return OsErrorClass::SharingViolation;
    default: return OsErrorClass::Other;
  }
}

namespace {

const char* OwnErrorText(int code) {
  switch (code) {
    case kSharingViolation: return "The file is locked by another process.";
    case kStandardStreamFile: return "The file is the standard output or standard error of this run.";
    default: return nullptr;
  }
}

}  // namespace

std::string SystemErrorText(int code) {
  if (const char* own = OwnErrorText(code)) {
    return own;
  }
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string("Unknown error");
}

const char* SystemErrorTextInPlace(int code) {
  if (const char* own = OwnErrorText(code)) {
    return own;
  }
  // Unlike SystemErrorText, this builds no string and returns the library's static text.
  return ::strerrordesc_np(code);
}

std::optional<std::string> FullPathName(std::string_view name) {
  // An absolute name is returned unchanged, and a relative one is appended to the working
  // directory. For example, "log.txt" in /home/x gives "/home/x/log.txt", and in "/" gives
  // "/log.txt" with no doubled slash.
  if (!name.empty() && name.front() == '/') {
    return std::string(name);
  }
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    return std::nullopt;
  }
  std::string path(cwd);
  if (path.empty() || path.back() != '/') {
    path.push_back('/');
  }
  path.append(name);
  return path;
}

OpenOutcome OpenFile(const std::string& path, Access access, Disposition disposition) {
  const int fd = OpenByName(path.c_str(), OpenFlags(access, disposition), 0666);
  if (fd < 0) {
    return {-1, errno};
  }
  struct stat info {};
  if (g_calls.fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return {-1, error};
  }
  // A directory can be opened read-only without error, so it is rejected here with EISDIR.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {-1, EISDIR};
  }
  // Only read-write regular files are locked, and without waiting. A lock already held elsewhere
  // (EWOULDBLOCK) is reported as kSharingViolation.
  if (access == Access::ReadWrite && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? kSharingViolation : errno;
    ::close(fd);
    return {-1, error};
  }
  return {fd, 0};
}

int IsDiskFile(int fd, bool& disk) {
  struct stat info {};
  if (g_calls.fstat(fd, &info) != 0) {
    return errno;
  }
  disk = S_ISREG(info.st_mode);
  return 0;
}

bool IdentifyFile(int fd, FileIdentity& identity) {
  struct stat info {};
  if (fd < 0 || g_calls.fstat(fd, &info) != 0) {
    return false;
  }
  identity = FileIdentity{info.st_dev, info.st_ino};
  return true;
}

// Compares device and inode with the standard output handle and with descriptor 2. A stream that
// cannot be identified is skipped, and an unreadable `fd` returns its errno.
int StandardStreamConflict(int fd) {
  FileIdentity file;
  if (!IdentifyFile(fd, file)) {
    return errno;
  }
  for (int stream : {StandardOutputHandle(), 2}) {
    FileIdentity standard;
    if (IdentifyFile(stream, standard) && standard == file) {
      return kStandardStreamFile;
    }
  }
  return 0;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

// Returns what one successful write took, which may be fewer than `size` bytes. The caller must
// loop for the rest.
WriteOutcome WriteOnce(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = g_calls.write(fd, data, size);
    if (n >= 0) {
      return {static_cast<std::size_t>(n), 0};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by another program that shares it
      // (a terminal stopped with Ctrl+S, a full pipe): wait until it takes
      // bytes again, as a blocking write would, rather than fail the record.
      // Whatever else poll reports, the next write tells.
      pollfd writable{fd, POLLOUT, 0};
      (void)::poll(&writable, 1, -1);
      continue;
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

ReadOutcome ReadOnce(int fd, char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    // A count of 0 with error 0 means end of file.
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

// Drops everything past the current position. With O_APPEND every write lands at the end, so there
// is nothing to cut. If F_GETFL fails, the truncation is still attempted.
int SetEndOfFile(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) {
    return 0;
  }
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0) {
    return errno;
  }
  return g_calls.ftruncate(fd, position) == 0 ? 0 : errno;
}

int CutBackBy(int fd, std::size_t bytes) {
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0) {
    return errno;
  }
  // For example, position 100 and `bytes` 30 give length 70, while `bytes` 150 clamps to 0 instead
  // of going negative.
  const off_t length = bytes > static_cast<std::size_t>(position) ? 0 : position - static_cast<off_t>(bytes);
  if (g_calls.ftruncate(fd, length) != 0) {
    return errno;
  }
  // The position moves to the new end so that the next write continues there rather than leaving a
  // gap.
  return ::lseek(fd, length, SEEK_SET) < 0 ? errno : 0;
}

int CloseFile(int fd) { return g_calls.close(fd) == 0 ? 0 : errno; }

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

}  // namespace qmr::platform
