// qmr-edit's standard-input path through pipes against two filters that do
// the same job with the host's own conversions: "ES25.17 <value>" lines in,
// the quoted field out. Every contender is a whole process fed the same
// seeded lines through one pipe and drained through another, start-up
// included, and its output is checked equal to qmr-edit's before any timing:
//   stream/qmr_edit   the qmr-edit program
//   stream/c_filter   strtod_snprintf_filter.c: fgets, strtod, snprintf("%25.17E")
//   stream/python     python_filter.py, three lines
// The values are m x 10^e with m in [1, 10) and |e| < 90, so that the
// exponent has the two digits that C's %E and the ES field agree on.
// stream/in_process runs qmr-edit's loop inside this process, without
// start-up. Compare the contenders' times within one run; on a shared
// machine the counter child_cpu_ms (the contender's own user and system
// time, from wait4) is steadier than the wall time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/request_stream.h"

namespace {

constexpr int kLines = 200000;

const std::string& Requests() {
  static const std::string text = [] {
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-89, 89);
    std::string all;
    char line[64];
    for (int i = 0; i < kLines; ++i) {
      const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
      std::snprintf(line, sizeof line, "ES25.17 %.17g\n", (rng() & 1) != 0 ? -x : x);
      all += line;
    }
    return all;
  }();
  return text;
}

// Feeds `input` to the command on its standard input and returns its
// standard output, and adds its processor time to `cpuSeconds`; false when
// it cannot be started or does not exit 0.
bool Filter(const std::vector<std::string>& argv, const std::string& input, std::string* output,
            double* cpuSeconds = nullptr) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t n = write(in[1], input.data() + at, input.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(in[1]);
  });
  output->clear();
  char buf[1 << 16];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) output->append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  writer.join();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (cpuSeconds != nullptr) {
    *cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::vector<std::string>& Contender(int which) {
  static const std::vector<std::string> contenders[] = {
      {QMR_EDIT_PROGRAM}, {STRTOD_FILTER_PROGRAM}, {PYTHON_PROGRAM, PYTHON_FILTER_SCRIPT}};
  return contenders[which];
}

void Stream(benchmark::State& state, int which) {
  const std::string& requests = Requests();
  std::string expected;
  std::string output;
  if (!Filter(Contender(0), requests, &expected)) {
    state.SkipWithError("qmr-edit failed");
    return;
  }
  if (!Filter(Contender(which), requests, &output) || output != expected) {
    state.SkipWithError("the filter's answers differ from qmr-edit's");
    return;
  }
  double cpuSeconds = 0;
  for (auto _ : state) {
    if (!Filter(Contender(which), requests, &output, &cpuSeconds)) state.SkipWithError("the filter failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
  state.counters["child_cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void StreamInProcess(benchmark::State& state) {
  const std::string& requests = Requests();
  for (auto _ : state) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    std::thread writer([&] {
      for (std::size_t at = 0; at < requests.size();) {
        const ssize_t n = write(in[1], requests.data() + at, requests.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(in[1]);
    });
    std::thread reader([&] {
      char buf[1 << 16];
      while (read(out[0], buf, sizeof buf) > 0) {
      }
      close(out[0]);
    });
    qmr::tools::RequestAnswerer answerer({});
    const qmr::tools::StreamOutcome outcome = qmr::tools::AnswerRequestStream(in[0], out[1], answerer);
    close(out[1]);
    close(in[0]);
    writer.join();
    reader.join();
    if (outcome.anyError || outcome.WriteFailed()) state.SkipWithError("an answer failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

BENCHMARK_CAPTURE(Stream, qmr_edit, 0)->Name("stream/qmr_edit")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Stream, c_filter, 1)->Name("stream/c_filter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Stream, python, 2)->Name("stream/python")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StreamInProcess)->Name("stream/in_process")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
