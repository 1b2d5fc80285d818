#pragma once
// Runs a program the way a user would: in a directory of its own, with a
// chosen environment, optionally on a pseudo-terminal that is its controlling
// terminal, and collects what it writes and how it ends.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmr::test {

// What every run of the program shares: the file it writes in its working
// directory and the prompt of its key wait.
inline constexpr const char* kResultFile = "Dorurerur-QMR.rez";
inline constexpr const char* kPrompt = " Apasa orice tasta";

// The console lines of a run, as standard output gets them when it is not a
// terminal.
inline const std::string kConsoleRecords =
    "\r\n Fisier de rezultate: Dorurerur-QMR.rez\r\n Apasa orice tasta\r\n";

// The result file's full path in `dir`, as the program's messages show it.
std::string ResultPath(const std::filesystem::path& dir);

// True when the words of `stty -a` list `flag` switched on ("icanon", not "-icanon").
bool FlagOn(const std::string& sttyOutput, const std::string& flag);

// The text after the last `marker`, empty when it never appeared.
std::string After(const std::string& text, const std::string& marker);

// A fresh, empty directory, removed with its contents at the end of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Processor time (user and system) the process has used so far, in seconds.
double CpuSeconds(pid_t pid);

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

// The terminal side of a run under a pseudo-terminal, for the interaction.
class Terminal {
 public:
  explicit Terminal(int master) : master_(master) {}
  // Types bytes as if from the keyboard (e.g. "a", "\x1b[A", "\x03" for Ctrl+C).
  void Type(const std::string& bytes);
  // Waits until the terminal has shown `text` (true) or the time is up (false).
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
  // Closes the terminal, as a closed window does (the session gets SIGHUP).
  void Hangup();
  const std::string& output() const { return output_; }
  int master() const { return master_; }
  // Reads what the terminal shows now, without blocking.
  void Drain();

 private:
  int master_;
  std::string output_;
};

struct RunOptions {
  std::vector<std::string> argv;                         // argv[0] is the program path
  std::vector<std::pair<std::string, std::string>> set;  // environment additions
  std::vector<std::string> unset;                        // environment removals
  bool onTerminal = false;       // a pseudo-terminal is the controlling terminal and stdin
  bool stdoutOnTerminal = true;  // with onTerminal: stdout goes to the terminal, else captured
  bool closeStdout = false;      // the program starts without a standard output
  bool closeStderr = false;      // the program starts without a standard error
  std::string typedBeforeStart;  // keys waiting on the terminal before the program starts
  std::optional<rlim_t> fileSizeLimit;
  std::vector<std::pair<int, rlim_t>> limits;  // further resource limits (soft and hard)
  std::optional<uid_t> user;                   // run as this user (and group of the same number)
  std::chrono::milliseconds timeout{30000};
  std::function<void(Terminal&)> interact;  // runs while the program runs (terminal only)
};

struct RunResult {
  bool exited = false;
  int exitStatus = -1;    // when exited
  int signal = 0;         // when killed by a signal
  bool timedOut = false;  // the harness killed it
  std::string out;        // standard output when captured
  std::string err;        // standard error
  std::string terminal;   // everything the terminal showed
  // With onTerminal: whether the program left the terminal in canonical
  // mode with echo, as it found it.
  bool terminalRestored = false;
};

// Runs the program in `directory` and waits for it (killing it at the timeout).
RunResult RunProgram(const std::filesystem::path& directory, const RunOptions& options);

// How a child process that a test started itself ended.
struct Ending {
  bool ended = false;  // false: it was still running at the deadline and was killed
  int status = 0;      // the wait status
};

// Waits for the child `pid` to end, at most `patience`; kills it after that.
Ending WaitWithDeadline(pid_t pid, std::chrono::milliseconds patience);

// The records of CR LF-ended bytes, without their terminators.
std::vector<std::string> SplitRecords(const std::string& bytes);

// The bytes of the result file that the report must produce, CR LF records.
std::string ExpectedReport();

}  // namespace qmr::test
