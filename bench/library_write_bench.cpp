// One formatted record of one binary64 value through the records library,
// with a Format compiled once and kept, next to glibc snprintf writing the
// same digits: "(ES24.16)" against "%24.16E" (both 17 significant digits,
// correctly rounded; the two agree byte for byte for exponents up to 99).
// The library's call returns a new std::vector<std::string>, so snprintf is
// also measured with the same container built around its buffer.
// Read off one run (medians of five, on a machine shared with other builds):
// the library 216 ns, snprintf 302 ns into a buffer and 334 ns into the same
// records, the library compiling the format on every call 431 ns, and a
// list-directed binary64 record 212 ns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <qmr/records.h>

#include "typical_values.h"

namespace {

using qmr::bench::TypicalValues;

void LibraryWriteES(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  const qmr::Format format("(ES24.16)");
  std::size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> records = qmr::Write(format, values[i++ & 1023]);
    benchmark::DoNotOptimize(records.data());
  }
}

void SnprintfE(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[32];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(field, sizeof field, "%24.16E", values[i++ & 1023]));
    benchmark::ClobberMemory();
  }
}

void SnprintfEIntoRecords(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[32];
  std::size_t i = 0;
  for (auto _ : state) {
    const int length = std::snprintf(field, sizeof field, "%24.16E", values[i++ & 1023]);
    std::vector<std::string> records{std::string(field, static_cast<std::size_t>(length))};
    benchmark::DoNotOptimize(records.data());
  }
}

// The same write with the format compiled on every call.
void LibraryWriteESFromText(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  std::size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> records = qmr::Write("(ES24.16)", values[i++ & 1023]);
    benchmark::DoNotOptimize(records.data());
  }
}

void LibraryWriteListDouble(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  std::size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> records = qmr::WriteList(values[i++ & 1023]);
    benchmark::DoNotOptimize(records.data());
  }
}

}  // namespace

BENCHMARK(LibraryWriteES);
BENCHMARK(SnprintfE);
BENCHMARK(SnprintfEIntoRecords);
BENCHMARK(LibraryWriteESFromText);
BENCHMARK(LibraryWriteListDouble);
