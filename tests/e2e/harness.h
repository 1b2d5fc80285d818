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
  // Waits until the terminal has shown `text` (true) or the time is up
  // (false); with `from`, only what it showed after its first `from` bytes.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, std::size_t from = 0);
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

// Waits until the terminal has shown "pid=" followed by digits and a line
// end (a shell's `echo pid=$!`) and returns that number; -1 when it did not
// come in time. Only a whole line counts: the prompt and the shell's line
// may reach the terminal in either order, and a number still arriving must
// not be taken for a shorter one.
pid_t WaitForPid(Terminal& terminal, std::chrono::milliseconds timeout);

// The state letter of /proc/<pid>/stat ('R', 'S', 'T' stopped, 'Z' ended
// and not yet collected), or 0 when there is no such process.
char ProcessState(pid_t pid);

// Waits until `pid` has ended (gone or a zombie), at most `patience`.
bool WaitUntilEnded(pid_t pid, std::chrono::milliseconds patience);

// Waits until the process's main thread sits in a write system call (it
// stays there: nothing drains the stream), at most `patience`. Where the
// system does not show a process's system call, a second's pause stands in.
bool WaitUntilBlockedInWrite(pid_t pid, std::chrono::milliseconds patience);

// An interactive shell (`bash -i`, `dash -i`) on a pseudo-terminal that is
// its controlling terminal, in `directory`, typed at as a user would: the
// shell's own job control decides who is in the terminal's foreground.
// Everything the shell started is ended with it.
class InteractiveShell {
 public:
  InteractiveShell(const std::string& shell, const std::filesystem::path& directory);
  ~InteractiveShell();
  InteractiveShell(const InteractiveShell&) = delete;
  InteractiveShell& operator=(const InteractiveShell&) = delete;

  // False when the shell could not be started or never showed its prompt.
  bool ready() const { return ready_; }
  Terminal& terminal() { return terminal_; }
  // Types `line` and Enter.
  void TypeLine(const std::string& line);
  // Waits until the shell shows its prompt after the first `from` bytes of
  // the terminal's output (the foreground job ended or stopped).
  bool WaitForPrompt(std::size_t from, std::chrono::milliseconds patience);
  // Runs `command` at the shell's prompt and returns what the terminal
  // showed until the command was done, or nullopt when it was not done in
  // time. The command must leave the terminal to the shell when it ends.
  std::optional<std::string> Run(const std::string& command, std::chrono::milliseconds patience);
  // The shell's own view of the terminal's mode: its `stty -a`, run as a
  // command (empty when the shell did not answer).
  std::string TerminalMode();
  // A process the test learnt of, killed at the end if still running.
  void Adopt(pid_t pid) { adopted_.push_back(pid); }

 private:
  pid_t shell_ = -1;
  Terminal terminal_{-1};
  bool ready_ = false;
  int commands_ = 0;
  std::vector<pid_t> adopted_;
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

  // The one builder of the end-to-end files: a run of `program` (argv[0])
  // with the given patience, changed only in what a file's runs differ in.
  //   RunOptions::Of({QMR_BINARY}).OnTerminal("k").StdoutCaptured()
  static RunOptions Of(std::vector<std::string> program,
                       std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    RunOptions options;
    options.argv = std::move(program);
    options.timeout = patience;
    return options;
  }
  RunOptions& WithEnvironment(std::vector<std::pair<std::string, std::string>> additions) {
    set = std::move(additions);
    return *this;
  }
  RunOptions& OnTerminal(std::string typed = "") {
    onTerminal = true;
    typedBeforeStart = std::move(typed);
    return *this;
  }
  RunOptions& StdoutCaptured() {
    stdoutOnTerminal = false;
    return *this;
  }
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
