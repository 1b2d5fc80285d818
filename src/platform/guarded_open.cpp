#include "platform/guarded_open.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qmr::platform {

namespace {

// The system's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

int OpenEintrSafe(int directory, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(directory, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void CloseKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// The rule of fs.protected_symlinks: in a sticky directory that everyone may
// write, only a link of the follower's own or of the directory's owner.
bool MayFollow(int directory, int link) {
  struct stat where {};
  struct stat what {};
  if (::fstat(directory, &where) != 0 || ::fstat(link, &what) != 0) {
    return false;
  }
  const bool shared = (where.st_mode & S_ISVTX) != 0 && (where.st_mode & S_IWOTH) != 0;
  return !shared || what.st_uid == ::geteuid() || what.st_uid == where.st_uid;
}

// The part of the path still to go, in a buffer of its own: a followed link
// puts its text in front of what is left.
class Remainder {
 public:
  bool Set(const char* text) {
    const std::size_t length = std::strlen(text);
    if (length >= sizeof text_) return false;
    std::memcpy(text_, text, length + 1);
    at_ = 0;
    return true;
  }
  // Puts `target` (a link's text) in place of the name just taken.
  bool Prepend(const char* target, std::size_t length) {
    const std::size_t left = std::strlen(text_ + at_);
    if (length + 1 + left >= sizeof text_) return false;
    // Nothing left: the link's text is the whole rest, its last name the
    // last name of the path, not a directory.
    const std::size_t joint = left == 0 ? 0 : 1;
    std::memmove(text_ + length + joint, text_ + at_, left + 1);
    std::memcpy(text_, target, length);
    if (joint != 0) text_[length] = '/';
    at_ = 0;
    return true;
  }
  bool Absolute() const { return text_[at_] == '/'; }
  // Takes the next name into `name`; `last` tells whether only slashes (or
  // nothing) follow it. False when nothing is left.
  bool Next(char (&name)[NAME_MAX + 1], bool& last) {
    while (text_[at_] == '/') ++at_;
    if (text_[at_] == '\0') return false;
    std::size_t length = 0;
    while (text_[at_] != '\0' && text_[at_] != '/') {
      if (length == NAME_MAX) {
        errno = ENAMETOOLONG;
        return false;
      }
      name[length++] = text_[at_++];
    }
    name[length] = '\0';
    std::size_t after = at_;
    while (text_[after] == '/') ++after;
    last = text_[after] == '\0';
    trailingSlash_ = last && text_[at_] == '/';
    return true;
  }
  bool TrailingSlash() const { return trailingSlash_; }

 private:
  char text_[PATH_MAX];
  std::size_t at_ = 0;
  bool trailingSlash_ = false;
};

enum class Step { Moved, Failed };

// Judges the link `link` (a descriptor of the link itself) found in
// `directory` and puts its text in front of the rest of the path; the walk
// then starts again from the root or stays in `directory`.
Step FollowLink(int& directory, int link, Remainder& rest, int& links) {
  if (++links > kMaxLinks) {
    errno = ELOOP;
    return Step::Failed;
  }
  if (!MayFollow(directory, link)) {
    errno = EACCES;
    return Step::Failed;
  }
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(link, "", target, sizeof target);
  if (length < 0) return Step::Failed;
  if (static_cast<std::size_t>(length) >= sizeof target) {
    errno = ENAMETOOLONG;
    return Step::Failed;
  }
  if (!rest.Prepend(target, static_cast<std::size_t>(length))) {
    errno = ENAMETOOLONG;
    return Step::Failed;
  }
  if (rest.Absolute()) {
    const int root = OpenEintrSafe(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (root < 0) return Step::Failed;
    ::close(directory);
    directory = root;
  }
  return Step::Moved;
}

// Opens `name` in `directory` without following it when it is a link, for
// the walk to judge; the descriptor of the link itself in `link`.
int OpenLinkItself(int directory, const char* name) {
  return OpenEintrSafe(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
}

// The links of /proc (/dev/stdout leads to /proc/self/fd/1) name open
// files of a process, not paths: their text ("pipe:[1234]") cannot be
// followed by reading it, only by the system itself, which goes straight
// to the file without looking up any other name. No one but the system
// makes a name there.
bool OnProcessFileSystem(int fd) {
  struct statfs system {};
  return ::fstatfs(fd, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

bool IsLink(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode);
}

// Leaves in `directory` the descriptor of the directory it stopped in.
int Walk(int& directory, Remainder& rest, int flags, mode_t mode) {
  int links = 0;
  char name[NAME_MAX + 1];
  for (;;) {
    bool last = false;
    errno = 0;
    if (!rest.Next(name, last)) {
      if (errno != 0) return -1;
      // Nothing left: the path named a directory ("/", "a/.." or a link to
      // one); the system opens it as it is.
      return OpenEintrSafe(directory, ".", flags, mode);
    }
    const bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    if (last && !rest.TrailingSlash()) {
      if (dots) return OpenEintrSafe(directory, name, flags, mode);
      // The file itself, never through a link: O_NOFOLLOW fails on one
      // with ELOOP and creates nothing (a system that applies its own rule
      // for creating in a sticky directory to the link may refuse it with
      // EACCES first: the same answer); O_EXCL never follows anyway.
      const int fd = OpenEintrSafe(directory, name, flags | O_NOFOLLOW, mode);
      if (fd >= 0 || errno != ELOOP || (flags & O_NOFOLLOW) != 0) return fd;
      // A link: judged by its own descriptor. Replaced by a file since, it
      // is looked at again.
      const int link = OpenLinkItself(directory, name);
      if (link < 0) return -1;
      if (!IsLink(link)) {
        ::close(link);
        if (++links > kMaxLinks) {
          errno = ELOOP;
          return -1;
        }
        if (!rest.Prepend(name, std::strlen(name))) {
          errno = ENAMETOOLONG;
          return -1;
        }
        continue;
      }
      if (OnProcessFileSystem(link)) {
        ::close(link);
        return OpenEintrSafe(directory, name, flags, mode);
      }
      const Step step = FollowLink(directory, link, rest, links);
      CloseKeepingErrno(link);
      if (step == Step::Failed) return -1;
      continue;
    }
    const int next = OpenLinkItself(directory, name);
    if (next < 0) return -1;
    struct stat info {};
    if (::fstat(next, &info) != 0) {
      CloseKeepingErrno(next);
      return -1;
    }
    if (S_ISLNK(info.st_mode) && OnProcessFileSystem(next)) {
      ::close(next);
      const int followed = OpenEintrSafe(directory, name, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
      if (followed < 0) return -1;
      ::close(directory);
      directory = followed;
      if (last) return OpenEintrSafe(directory, ".", flags, mode);
      continue;
    }
    if (S_ISLNK(info.st_mode)) {
      const Step step = FollowLink(directory, next, rest, links);
      CloseKeepingErrno(next);
      if (step == Step::Failed) return -1;
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      ::close(next);
      errno = ENOTDIR;
      return -1;
    }
    ::close(directory);
    directory = next;
    if (last) {
      // "name/": the directory itself, opened as the system would.
      return OpenEintrSafe(directory, ".", flags, mode);
    }
  }
}

// The common case, a path without any link, opened whole by the system with
// every link refused: one call, and no descriptor but the file's (a run
// under a tight `ulimit -n` has no more). Any answer but ELOOP came before
// a link was met, so it is open(2)'s own; ELOOP, and a system without the
// call (or a filter that forbids it), leave the path to the walk.
bool OpenWithoutLinks(const char* path, int flags, mode_t mode, int& fd) {
#if defined(SYS_openat2)
  open_how how{};
  how.flags = static_cast<std::uint64_t>(static_cast<unsigned>(flags));
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long opened;
  do {
    opened = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  } while (opened < 0 && errno == EINTR);
  if (opened >= 0) {
    fd = static_cast<int>(opened);
    return true;
  }
  switch (errno) {
    case ELOOP:
    case ENOSYS:
    case EPERM:
    case EINVAL:
    case E2BIG: return false;
    default: fd = -1; return true;
  }
#else
  (void)path, (void)flags, (void)mode, (void)fd;
  return false;
#endif
}

}  // namespace

int OpenByName(const char* path, int flags, mode_t mode) {
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  if (int fd = -1; OpenWithoutLinks(path, flags, mode, fd)) {
    return fd;
  }
  Remainder rest;
  if (!rest.Set(path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int start =
      OpenEintrSafe(AT_FDCWD, rest.Absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (start < 0) return -1;
  int directory = start;
  const int fd = Walk(directory, rest, flags, mode);
  CloseKeepingErrno(directory);
  return fd;
}

}  // namespace qmr::platform
