// Whole-process comparison of qmr against the minimal writer: both are run
// in turn, many times, each in a fresh directory under a pseudo-terminal
// that already holds one typed key (so qmr's key wait ends at its first
// poll). Prints the median wall time and the median peak resident memory of
// each, and qmr's ratios to the writer.
//
//   whole_run QMR WRITER [RUNS] [CPU]
//
// RUNS is the number of runs of each program (300 by default); CPU, when
// given, pins both programs (and this driver) to that processor.
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kReport[] =
#include "report_bytes.inc"
    ;
constexpr char kResultFile[] = "Dorurerur-QMR.rez";

struct Sample {
  double wallSeconds = 0;
  long peakKiB = 0;
};

double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "whole_run: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

void DrainTerminal(int master) {
  char buffer[4096];
  while (::read(master, buffer, sizeof buffer) > 0) {
  }
}

// One run of `program` in a new directory on a new pseudo-terminal with the
// key "k" typed before the program starts. Checks the exit status and the
// result file, so a broken program is never timed as a fast one.
Sample RunOnce(const char* program) {
  char directory[] = "/tmp/qmr-whole-run-XXXXXX";
  if (::mkdtemp(directory) == nullptr) Fail("mkdtemp");
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) Fail("openpty");
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  if (::write(master, "k", 1) != 1) Fail("typing the key");

  const double start = Now();
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(slave, fd);
    if (slave > STDERR_FILENO) ::close(slave);
    if (::chdir(directory) != 0) _exit(126);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    _exit(127);
  }
  ::close(slave);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4");
  }
  const double end = Now();
  DrainTerminal(master);
  ::close(master);

  const std::string result = std::string(directory) + "/" + kResultFile;
  const bool complete = ReadAll(result) == std::string(kReport, sizeof kReport - 1);
  ::unlink(result.c_str());
  ::rmdir(directory);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !complete) {
    std::fprintf(stderr, "whole_run: %s did not end normally with the whole report (status 0x%x)\n", program,
                 status);
    std::exit(1);
  }
  return Sample{end - start, usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: %s QMR WRITER [RUNS] [CPU]\n", argv[0]);
    return 2;
  }
  // Each run starts in a directory of its own, so the paths must not be relative.
  char* programs[2] = {::realpath(argv[1], nullptr), ::realpath(argv[2], nullptr)};
  if (programs[0] == nullptr || programs[1] == nullptr) Fail("finding the programs");
  const int runs = argc > 3 ? std::atoi(argv[3]) : 300;
  if (runs < 1) {
    std::fprintf(stderr, "whole_run: RUNS must be at least 1\n");
    return 2;
  }
  if (argc > 4) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(std::atoi(argv[4]), &cpus);
    if (::sched_setaffinity(0, sizeof cpus, &cpus) != 0) Fail("sched_setaffinity");
  }
  // The terminal's hang-up at each program's end must not reach this driver.
  ::signal(SIGHUP, SIG_IGN);

  // One run of each first, untimed: loads both into the page cache.
  (void)RunOnce(programs[0]);
  (void)RunOnce(programs[1]);
  std::vector<double> wall[2];
  std::vector<double> peak[2];
  for (int i = 0; i < runs; ++i) {
    // Alternate which goes first, so neither always follows the other.
    for (int k = 0; k < 2; ++k) {
      const int which = (i % 2 == 0) ? k : 1 - k;
      const Sample sample = RunOnce(programs[which]);
      wall[which].push_back(sample.wallSeconds);
      peak[which].push_back(static_cast<double>(sample.peakKiB));
    }
  }
  const char* names[2] = {"qmr", "writer"};
  std::printf("%d runs each, alternating\n", runs);
  std::printf("%-8s %14s %16s\n", "", "median wall", "median peak RSS");
  for (int k = 0; k < 2; ++k) {
    std::printf("%-8s %11.3f ms %12.0f KiB\n", names[k], Median(wall[k]) * 1e3, Median(peak[k]));
  }
  std::printf("ratio qmr/writer: wall %.2f, peak memory %.2f\n", Median(wall[0]) / Median(wall[1]),
              Median(peak[0]) / Median(peak[1]));
  // Neighbouring runs see the same machine; their ratios hold up better
  // when its speed drifts during the measurement.
  std::vector<double> pairWall;
  std::vector<double> pairPeak;
  for (int i = 0; i < runs; ++i) {
    pairWall.push_back(wall[0][i] / wall[1][i]);
    pairPeak.push_back(peak[0][i] / peak[1][i]);
  }
  std::printf("median of the run-by-run ratios: wall %.2f, peak memory %.2f\n", Median(pairWall),
              Median(pairPeak));
  return 0;
}
