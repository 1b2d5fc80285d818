// The records library against {fmt} writing the same text, in one run.
//
// ES24.16 of one binary64 value ("%24.16E"'s bytes for exponents up to 99):
// qmr::WriteTo into a buffer with a literal format and with a kept Format,
// against fmt::format_to with a compiled format into a buffer; and the
// vector form qmr::Write against fmt::format into a vector of strings.
// 5F10.3 of 1,000 binary64 values (200 records, CR LF): qmr::WriteTo of the
// array against fmt::format_to of each value with a compiled format, CR LF
// after every fifth. The values of the table are of a size that F10.3 and
// "{:10.3f}" write alike.
// The goals: qmr_write_to at or below 0.7x fmt_format_to_compiled, for both
// shapes; qmr_write at or below 0.8x fmt_format_records.
#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <qmr/records.h>

#include "typical_values.h"

namespace {

using qmr::bench::TypicalValues;

std::vector<double> TableValues() {
  std::mt19937_64 rng(0x7AB1E);
  std::uniform_real_distribution<double> magnitude(1.0, 99999.0);
  std::vector<double> values(1000);
  for (double& v : values) v = magnitude(rng) * ((rng() & 1) != 0 ? -1.0 : 1.0);
  return values;
}

void QmrWriteToLiteral(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = qmr::WriteTo(buffer, "(ES24.16)", values[i++ & 1023]);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void QmrWriteToKept(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  const qmr::Format format("(ES24.16)");
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = qmr::WriteTo(buffer, format, values[i++ & 1023]);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void FmtFormatToCompiled(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = fmt::format_to(buffer, FMT_COMPILE("{:24.16E}\r\n"), values[i++ & 1023]);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void QmrWrite(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  std::size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> records = qmr::Write("(ES24.16)", values[i++ & 1023]);
    benchmark::DoNotOptimize(records.data());
  }
}

void FmtFormatRecords(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  std::size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> records{fmt::format("{:24.16E}", values[i++ & 1023])};
    benchmark::DoNotOptimize(records.data());
  }
}

void QmrWriteToTable(benchmark::State& state) {
  const std::vector<double> values = TableValues();
  std::vector<char> buffer(12 * values.size());
  for (auto _ : state) {
    char* end = qmr::WriteTo(buffer.data(), "(5F10.3)", values);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void FmtFormatToTable(benchmark::State& state) {
  const std::vector<double> values = TableValues();
  std::vector<char> buffer(12 * values.size());
  for (auto _ : state) {
    char* out = buffer.data();
    for (std::size_t i = 0; i < values.size(); ++i) {
      out = fmt::format_to(out, FMT_COMPILE("{:10.3f}"), values[i]);
      if (i % 5 == 4) out = fmt::format_to(out, FMT_COMPILE("\r\n"));
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

// Both sides of the table write the same bytes, or the comparison means
// nothing.
void CheckTablesAgree() {
  const std::vector<double> values = TableValues();
  std::string ours;
  qmr::WriteTo(std::back_inserter(ours), "(5F10.3)", values);
  std::string theirs;
  for (std::size_t i = 0; i < values.size(); ++i) {
    fmt::format_to(std::back_inserter(theirs), FMT_COMPILE("{:10.3f}"), values[i]);
    if (i % 5 == 4) theirs += "\r\n";
  }
  if (ours != theirs) std::abort();
  char a[64];
  char b[64];
  for (const double v : TypicalValues()) {
    char* ea = qmr::WriteTo(a, "(ES24.16)", v);
    char* eb = fmt::format_to(b, FMT_COMPILE("{:24.16E}\r\n"), v);
    if (std::string(a, ea) != std::string(b, eb)) std::abort();
  }
}
const bool kChecked = (CheckTablesAgree(), true);

}  // namespace

BENCHMARK(QmrWriteToLiteral)->Name("qmr_write_to/ES24.16");
BENCHMARK(QmrWriteToKept)->Name("qmr_write_to_kept/ES24.16");
BENCHMARK(FmtFormatToCompiled)->Name("fmt_format_to_compiled/ES24.16");
BENCHMARK(QmrWrite)->Name("qmr_write/ES24.16");
BENCHMARK(FmtFormatRecords)->Name("fmt_format_records/ES24.16");
BENCHMARK(QmrWriteToTable)->Name("qmr_write_to/5F10.3x1000");
BENCHMARK(FmtFormatToTable)->Name("fmt_format_to_compiled/5F10.3x1000");
