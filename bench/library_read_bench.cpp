// Reading records with the records library against the C++ and C libraries
// reading the same text, in one run.
//
// ES25.17 of the typical binary64 values (decimal exponents -30..30, 18
// significant digits, "  -1.23456789012345678E-05"): qmr::Read of the
// record into a double with a literal format and with a kept Format,
// against std::from_chars of the same characters (from the first non-blank:
// from_chars takes no leading blanks). ES45.35 of the same values as
// binary128 (36 digits): qmr::Read into a __float128 against glibc's
// strtof128 of the record. And the list-directed read of the binary64
// record, for its own figure.
// The goals: qmr_read_es25_17 at or below 1.0x from_chars; qmr_read_es45_35
// at or below 0.5x strtof128.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include <qmr/records.h>

#include "typical_values.h"

namespace {

std::vector<std::string> Records(const char* format) {
  std::vector<std::string> records;
  for (const double value : qmr::bench::TypicalValues()) {
    if (std::string(format) == "(ES25.17)") {
      records.push_back(qmr::Write("(ES25.17)", value).front());
    } else {
      records.push_back(qmr::Write("(ES45.35)", static_cast<__float128>(value)).front());
    }
  }
  return records;
}

void QmrReadES25_17(benchmark::State& state) {
  const std::vector<std::string> records = Records("(ES25.17)");
  std::size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qmr::Read(records[i++ & 1023], "(ES25.17)", value));
    benchmark::DoNotOptimize(value);
  }
}

void QmrReadES25_17Kept(benchmark::State& state) {
  const std::vector<std::string> records = Records("(ES25.17)");
  const qmr::Format format("(ES25.17)");
  std::size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qmr::Read(records[i++ & 1023], format, value));
    benchmark::DoNotOptimize(value);
  }
}

void FromChars(benchmark::State& state) {
  const std::vector<std::string> records = Records("(ES25.17)");
  std::size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    const std::string& record = records[i++ & 1023];
    const char* first = record.data() + record.find_first_not_of(' ');
    benchmark::DoNotOptimize(std::from_chars(first, record.data() + record.size(), value));
    benchmark::DoNotOptimize(value);
  }
}

void QmrReadListBinary64(benchmark::State& state) {
  const std::vector<std::string> records = Records("(ES25.17)");
  std::size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qmr::ReadList(records[i++ & 1023], value));
    benchmark::DoNotOptimize(value);
  }
}

void QmrReadES45_35(benchmark::State& state) {
  const std::vector<std::string> records = Records("(ES45.35)");
  std::size_t i = 0;
  __float128 value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qmr::Read(records[i++ & 1023], "(ES45.35)", value));
    benchmark::DoNotOptimize(value);
  }
}

void Strtof128(benchmark::State& state) {
  const std::vector<std::string> records = Records("(ES45.35)");
  std::size_t i = 0;
  for (auto _ : state) {
    __float128 value = strtof128(records[i++ & 1023].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
  }
}

}  // namespace

BENCHMARK(QmrReadES25_17)->Name("qmr_read_es25_17");
BENCHMARK(QmrReadES25_17Kept)->Name("qmr_read_es25_17_kept_format");
BENCHMARK(FromChars)->Name("from_chars");
BENCHMARK(QmrReadListBinary64)->Name("qmr_read_list_binary64");
BENCHMARK(QmrReadES45_35)->Name("qmr_read_es45_35");
BENCHMARK(Strtof128)->Name("strtof128");
