#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace qmr::platform {

namespace {

SystemCalls g_calls{::write, ::ftruncate, ::close};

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

std::string SystemErrorText(int code) {
  if (code == kSharingViolation) {
    return "The file is locked by another process.";
  }
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string("Unknown error");
}

std::optional<std::string> FullPathName(std::string_view name) {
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
  const int fd = ::open(path.c_str(), OpenFlags(access, disposition), 0666);
  if (fd < 0) {
    return {-1, errno};
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {-1, EISDIR};
  }
  if (access == Access::ReadWrite && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? kSharingViolation : errno;
    ::close(fd);
    return {-1, error};
  }
  return {fd, 0};
}

bool IsDiskFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

WriteOutcome WriteOnce(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = g_calls.write(fd, data, size);
    if (n >= 0) {
      return {static_cast<std::size_t>(n), 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

ReadOutcome ReadOnce(int fd, char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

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
  const off_t length = bytes > static_cast<std::size_t>(position) ? 0 : position - static_cast<off_t>(bytes);
  if (g_calls.ftruncate(fd, length) != 0) {
    return errno;
  }
  return ::lseek(fd, length, SEEK_SET) < 0 ? errno : 0;
}

int CloseFile(int fd) { return g_calls.close(fd) == 0 ? 0 : errno; }

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

}  // namespace qmr::platform
