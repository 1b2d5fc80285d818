#pragma once
// The Linux file calls that the output units need, behind one seam. The
// system calls go through SystemCalls so that tests can inject failing or
// short writes.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qmr::platform {

// What an operating-system error means to the open of a unit.
enum class OsErrorClass : std::uint8_t {
  FileNotFound,  // the file or a directory of its path does not exist
  AccessDenied,  // no permission, read-only file system, a directory
  FileExists,
  NameError,  // the name is too long or not valid
  TooManyOpenFiles,
  SharingViolation,  // another connection holds the file for writing
  Other,
};
OsErrorClass ClassifyOsError(int code);

// The system's text for an operating-system error code.
std::string SystemErrorText(int code);

// The same text without allocating or translating, for an end that may not
// wait for any lock; nullptr for a code the system has no text for.
const char* SystemErrorTextInPlace(int code);

// The current directory joined with `name` (an absolute name stays as it is),
// or nothing when the current directory cannot be read.
std::optional<std::string> FullPathName(std::string_view name);

enum class Access : std::uint8_t { ReadWrite, ReadOnly };
enum class Disposition : std::uint8_t { OpenExisting, CreateNew, CreateAlways, OpenAlways };

// The error code used when a connection that wants write access finds the
// file locked by another one.
inline constexpr int kSharingViolation = -1000;

// The error code used when the file a unit opened is the one the process's
// standard output or standard error already writes to.
inline constexpr int kStandardStreamFile = -1001;

struct OpenOutcome {
  int fd = -1;
  int error = 0;  // errno, or kSharingViolation
};

// Opens or creates a file. A regular file opened with write access is held
// with an exclusive advisory lock for as long as it stays open, so a second
// writer sees a sharing violation. A directory is refused as access denied.
// When the opened file cannot be examined (its fstat fails) the open fails
// with that error: unexamined, it would go unlocked and uncut.
OpenOutcome OpenFile(const std::string& path, Access access, Disposition disposition);

// Whether fd refers to a regular file, in `disk`; returns 0 or the errno of
// a failed fstat (then `disk` is left alone).
int IsDiskFile(int fd, bool& disk);

// Identifies the file fd refers to (device and inode); false when it cannot
// be examined.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool IdentifyFile(int fd, FileIdentity& identity);

// kStandardStreamFile when fd is the same file (device and inode) as the
// standard output the process started with or its standard error; the errno
// of a failed fstat of fd; otherwise 0.
int StandardStreamConflict(int fd);

// True when fd refers to a terminal.
bool IsTerminal(int fd);

struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;  // errno of a failed call, 0 otherwise
};
// One write call (restarted when a signal interrupts it before anything was
// written, and once the descriptor is writable again when it is non-blocking
// and full).
WriteOutcome WriteOnce(int fd, const char* data, std::size_t size);

struct ReadOutcome {
  std::size_t read = 0;  // 0 with error 0: the end of the input
  int error = 0;         // errno of a failed call, 0 otherwise
};
// One read call of at most `size` bytes: it returns what is there as soon as
// anything is, so a reader on a pipe never waits for more than one request.
// Restarted when a signal interrupts it before anything was read.
ReadOutcome ReadOnce(int fd, char* data, std::size_t size);

// Cuts the file at its current position; returns 0 or errno. A file opened
// for appending is left alone: its writes go to its end wherever the
// position stands, so nothing lies beyond them.
int SetEndOfFile(int fd);

// Cuts off the `bytes` bytes before the current position and moves the
// position back by as many; returns 0 or errno.
int CutBackBy(int fd, std::size_t bytes);

// Returns 0 or errno.
int CloseFile(int fd);

// Removes a file by name; returns 0 or errno.
int RemoveFile(const std::string& path);

// The system calls behind the functions above; tests replace them.
struct SystemCalls {
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*ftruncate)(int fd, off_t length);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* info);
};
SystemCalls& Calls();

}  // namespace qmr::platform
