/*
 * Starts the program and shells under fork or forkpty and watches how they end. RunProgram sets up
 * the child's directory, environment, limits and standard streams in ExecChild, then polls the
 * child's stderr and stdout pipes and the pseudo-terminal master until the child is reaped and
 * both pipes are closed, or the timeout passes. Terminal wraps the master descriptor and keeps
 * every byte read from it in output_; WaitForOutput, WaitForPid and InteractiveShell::Run all
 * search that one growing string, so each needs Drain to have run first. Process checks read
 * /proc/<pid>/stat and /proc/<pid>/syscall.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qmr::test {

// canonical resolves symbolic links in `dir`, such as a linked temporary directory, and throws
// when `dir` does not exist.
std::string ResultPath(const std::filesystem::path& dir) {
  return (std::filesystem::canonical(dir) / kResultFile).string();
}

// A "-flag" word returns false at once, even after a plain "flag": with flag "echo", "icanon
// -echo" gives false and "echo; icanon" gives true.
bool FlagOn(const std::string& sttyOutput, const std::string& flag) {
  std::string words = sttyOutput;
  for (char& c : words) {
    if (c == ';' || c == '\r' || c == '\n') c = ' ';
  }
  std::istringstream in(words);
  bool on = false;
  for (std::string word; in >> word;) {
    if (word == "-" + flag) return false;
    if (word == flag) on = true;
  }
  return on;
}

// Takes the last occurrence: After("a=1 a=2", "a=") is "2".
std::string After(const std::string& text, const std::string& marker) {
  const std::size_t at = text.rfind(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

namespace fs = std::filesystem;

// mkdtemp overwrites the six X's in `pattern` in place, which is why the string's own buffer is
// passed.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "qmr-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

// Every error goes into `ignored`, so the destructor never throws; adding owner rights first lets
// remove_all enter directories a test made unreadable.
TempDir::~TempDir() {
  std::error_code ignored;
  // Restore permissions that a test may have taken away, then remove.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold blanks:
  // state is field 3, utime and stime are fields 14 and 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  // Counting starts at 3 because the text after ") " begins with the state field.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A file that cannot be opened gives an empty string, which WaitUntilBlockedInWrite reads as a
// system that does not show system calls.
std::string ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Keeps writing after partial writes and retries EINTR; any other failure drops the rest silently,
// so after Hangup (master_ is -1) nothing is typed.
void Terminal::Type(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(master_, p, left);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Zero-timeout poll: reads 4096-byte chunks only while data is ready now; a failed read, as on a
// master whose other side has closed, just stops.
void Terminal::Drain() {
  char buffer[4096];
  for (;;) {
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0 || (pfd.revents & POLLIN) == 0) return;
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

// Waits in 20 ms poll slices. When the other side has hung up and nothing is left to read, more
// waiting cannot help, so it answers with what is already shown instead of sleeping out the
// timeout.
bool Terminal::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto shown = [&] { return output_.size() >= from && output_.find(text, from) != std::string::npos; };
  while (!shown()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, 20) > 0) Drain();
    if ((pfd.revents & (POLLHUP | POLLERR)) != 0 && (pfd.revents & POLLIN) == 0) {
      return shown();
    }
  }
  return true;
}

// Setting master_ to -1 makes later Type and Drain calls do nothing and a second Hangup harmless.
void Terminal::Hangup() {
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

// Polls waitpid every millisecond; past the deadline it kills and reaps the child, so `status` is
// filled in even when `ended` stays false.
Ending WaitWithDeadline(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Ending ending;
  for (;;) {
    if (::waitpid(pid, &ending.status, WNOHANG) == pid) {
      ending.ended = true;
      return ending;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &ending.status, 0);
  return ending;
}

pid_t WaitForPid(Terminal& terminal, std::chrono::milliseconds timeout) {
  static const std::regex kPidLine("pid=([0-9]+)\r?\n");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::smatch found;
    if (std::regex_search(terminal.output(), found, kPidLine)) {
      return static_cast<pid_t>(std::stol(found[1].str()));
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    pollfd pfd{terminal.master(), POLLIN, 0};
    if (::poll(&pfd, 1, 20) > 0) terminal.Drain();
    // A hung-up master makes poll return at once, so this pause keeps the loop from spinning until
    // the deadline.
    if ((pfd.revents & (POLLHUP | POLLERR)) != 0 && (pfd.revents & POLLIN) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  // The state letter follows ") " after the command name; an unreadable or cut file gives 0.
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

bool WaitUntilEnded(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const char state = ProcessState(pid);
    // 'X' is a process being removed, counted as ended like a zombie.
    if (state == 0 || state == 'Z' || state == 'X') return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The syscall file starts with the number of the call in progress followed by a blank; a process
// not inside a call shows a word instead, so it keeps polling.
bool WaitUntilBlockedInWrite(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string call = ReadFileBytes(path);
    if (call.empty()) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      return true;
    }
    if (call.starts_with(std::to_string(SYS_write) + " ") ||
        call.starts_with(std::to_string(SYS_writev) + " ")) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

namespace {
// The prompt the shells are given, unlike anything else they show.
constexpr const char* kShellPrompt = "shell-ready> ";
}  // namespace

// forkpty makes the new terminal the child's controlling terminal and standard streams. The child
// clears its signal mask and dispositions, marks descriptors from 3 on close-on-exec, and gives
// the shell the unique prompt with no history, no ENV script and no PROMPT_COMMAND; bash also
// skips its startup files so nothing replaces PS1. Exit 126 means chdir failed, 127 exec failed.
// If forkpty fails, terminal_ stays at -1 and ready_ stays false.
InteractiveShell::InteractiveShell(const std::string& shell, const fs::path& directory) {
  int master = -1;
  shell_ = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (shell_ < 0) return;
  if (shell_ == 0) {
    if (::chdir(directory.c_str()) != 0) _exit(126);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::setenv("PS1", kShellPrompt, 1);
    ::setenv("TERM", "dumb", 1);
    ::setenv("HISTFILE", "/dev/null", 1);
    ::unsetenv("ENV");
    ::unsetenv("PROMPT_COMMAND");
    const std::string name = fs::path(shell).filename().string();
    if (name == "bash") {
      ::execl(shell.c_str(), shell.c_str(), "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
    } else {
      ::execl(shell.c_str(), shell.c_str(), "-i", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  terminal_ = Terminal(master);
  ready_ = terminal_.WaitForOutput(kShellPrompt, std::chrono::seconds(20));
}

// Adopted processes go first, then the shell's process group; closing the master hangs up the
// session before the shell is reaped with a ten-second limit.
InteractiveShell::~InteractiveShell() {
  for (pid_t pid : adopted_) {
    const char state = ProcessState(pid);
    if (state != 0 && state != 'Z') ::kill(pid, SIGKILL);
  }
  if (shell_ > 0) {
    ::kill(-shell_, SIGKILL);  // the shell's own process group
    terminal_.Hangup();
    (void)WaitWithDeadline(shell_, std::chrono::seconds(10));
  }
}

bool InteractiveShell::WaitForPrompt(std::size_t from, std::chrono::milliseconds patience) {
  return terminal_.WaitForOutput(kShellPrompt, patience, from);
}

void InteractiveShell::TypeLine(const std::string& line) { terminal_.Type(line + "\n"); }

std::optional<std::string> InteractiveShell::Run(const std::string& command,
                                                 std::chrono::milliseconds patience) {
  // The marker is split by quotes on the command line, so only the
  // command's output shows it whole, never the echo of what was typed.
  const std::string number = std::to_string(++commands_);
  const std::string marker = "done-" + number + "-here";
  const std::size_t from = terminal_.output().size();
  TypeLine(command + "; echo done-" + number + "'-here'");
  if (!terminal_.WaitForOutput(marker, patience)) return std::nullopt;
  // The result starts with the terminal's echo of the typed line, because it is taken from where
  // output stood before typing.
  const std::string shown = terminal_.output().substr(from);
  return shown.substr(0, shown.find(marker));
}

std::string InteractiveShell::TerminalMode() {
  return Run("stty -a", std::chrono::seconds(20)).value_or(std::string());
}

// Bytes after the last CR LF are dropped: "a\r\nb" gives {"a"}.
std::vector<std::string> SplitRecords(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    records.push_back(bytes.substr(start, end - start));
  }
  return records;
}

namespace {

// One read per call; end of file or a real error closes the descriptor and sets it to -1, which
// tells RunProgram that stream is finished. EINTR and EAGAIN leave it open for the next poll.
void AppendAvailable(int& fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ::close(fd);
    fd = -1;
  }
}

// The order matters: limits are set before the user changes, and the group before the user, since
// the group cannot be changed once the user is no longer privileged. Exit codes 126, 125, 124 and
// 127 tell setup failures apart from the program's own statuses. A failing file size limit is
// ignored, unlike the other limits.
[[noreturn]] void ExecChild(const fs::path& directory, const RunOptions& options, int outFd, int errFd) {
  if (::chdir(directory.c_str()) != 0) _exit(126);
  for (const auto& name : options.unset) ::unsetenv(name.c_str());
  for (const auto& [name, value] : options.set) ::setenv(name.c_str(), value.c_str(), 1);
  if (options.fileSizeLimit) {
    rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  for (const auto& [resource, value] : options.limits) {
    rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) _exit(125);
  }
  if (options.user && (::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)) _exit(124);
  // The pipe ends carry O_CLOEXEC but dup2's copies do not, so only the copies on 1 and 2 survive
  // exec; closing afterwards starts the program with that descriptor missing.
  if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
  if (options.closeStdout) ::close(STDOUT_FILENO);
  ::dup2(errFd, STDERR_FILENO);
  if (options.closeStderr) ::close(STDERR_FILENO);
  // The test runner may block or ignore signals; the program starts clean.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ, SIGTERM}) ::signal(sig, SIG_DFL);
  // Descriptors the test runner left open are not the program's: they
  // would count against a descriptor limit a test sets and keep other
  // tests' terminals open.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  std::vector<char*> argv;
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

// Flow: make pipes, fork (under a pseudo-terminal when asked), let the child exec, then keep
// reading both pipes and the terminal while polling for the child's end.
RunResult RunProgram(const fs::path& directory, const RunOptions& options) {
  int errPipe[2];
  int outPipe[2] = {-1, -1};
  if (::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const bool captureOut = !options.onTerminal || !options.stdoutOnTerminal;
  if (captureOut && ::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  // Keys typed "before the start" must be on the terminal before the program
  // runs: the child waits at this gate until they are typed.
  int startGate[2] = {-1, -1};
  // The gate works by end of file: the child blocks reading until every write end is closed, which
  // is why the child closes its own copy first.
  const bool typeFirst = options.onTerminal && !options.typedBeforeStart.empty();
  if (typeFirst && ::pipe2(startGate, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  int master = -1;
  pid_t pid;
  if (options.onTerminal) {
    pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  } else {
    pid = ::fork();
  }
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (typeFirst) {
      ::close(startGate[1]);
      char ignored;
      while (::read(startGate[0], &ignored, 1) < 0 && errno == EINTR) {
      }
    }
    if (!options.onTerminal) {
      const int devNull = ::open("/dev/null", O_RDONLY);
      ::dup2(devNull, STDIN_FILENO);
      ::setsid();  // no controlling terminal, as under CI
    }
    ExecChild(directory, options, captureOut ? outPipe[1] : -1, errPipe[1]);
  }
  ::close(errPipe[1]);
  if (captureOut) ::close(outPipe[1]);
  int errFd = errPipe[0];
  int outFd = captureOut ? outPipe[0] : -1;

  RunResult result;
  Terminal terminal(master);
  if (typeFirst) {
    terminal.Type(options.typedBeforeStart);
    // The terminal takes and echoes typed bytes in a worker of its own, which
    // a busy machine may run late; until the echo is back the keys may still
    // meet the program's own terminal mode.
    (void)terminal.WaitForOutput(options.typedBeforeStart, std::chrono::seconds(5));
    ::close(startGate[0]);
    ::close(startGate[1]);  // opens the gate
  }
  if (options.onTerminal && options.interact) {
    options.interact(terminal);
  }

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  int status = 0;
  bool reaped = false;
  for (;;) {
    std::vector<pollfd> fds;
    if (errFd >= 0) fds.push_back({errFd, POLLIN, 0});
    if (outFd >= 0) fds.push_back({outFd, POLLIN, 0});
    if (terminal.master() >= 0) fds.push_back({terminal.master(), POLLIN, 0});
    ::poll(fds.data(), fds.size(), 20);
    for (const pollfd& p : fds) {
      if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      if (p.fd == errFd)
        AppendAvailable(errFd, result.err);
      else if (p.fd == outFd)
        AppendAvailable(outFd, result.out);
      else
        terminal.Drain();
    }
    if (!reaped && ::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    // Normal end: reaped, and both pipes closed by the child and anything that inherited them.
    if (reaped && errFd < 0 && outFd < 0) break;
    // A descendant may keep a pipe open after the child ends; the deadline then stops the reading
    // without counting as a timeout.
    if (reaped && std::chrono::steady_clock::now() >= deadline) break;
    if (!reaped && std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      reaped = true;
      break;
    }
  }
  terminal.Drain();
  if (errFd >= 0) ::close(errFd);
  if (outFd >= 0) ::close(outFd);
  termios mode{};
  // Checked before Hangup, since the mode cannot be read once the master is closed; without a
  // terminal it is false.
  result.terminalRestored = terminal.master() >= 0 && ::tcgetattr(terminal.master(), &mode) == 0 &&
                            (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
  terminal.Hangup();
  result.terminal = terminal.output();
  // A killed child leaves exited false and exitStatus -1 and sets signal instead.
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace qmr::test
