// qmr-edit's standard-input path through pipes, in lines a second: a writer
// thread feeds "ES25.17 <random double>" requests into one pipe, the stream
// answers them into another, a reader thread drains it. Compare the figure
// with a three-line Python filter doing the same job, by hand:
//   import sys
//   for line in sys.stdin:
//       print('"%25.17E"' % float(line.split()[1]))
// (the answers are identical while the decimal exponent has two digits).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "tools/request_stream.h"

namespace {

constexpr int kLines = 300000;

std::string Requests() {
  std::mt19937_64 rng(21);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-90, 90);
  std::string text;
  char line[64];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "ES25.17 %.17g\n", unit(rng) * std::pow(10.0, exponent(rng)));
    text += line;
  }
  return text;
}

void EditStreamThroughPipes(benchmark::State& state) {
  const std::string requests = Requests();
  std::size_t answered = 0;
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
    answered += kLines;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(answered));
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
}
BENCHMARK(EditStreamThroughPipes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
