// EditReal on the report's own field shapes (list-directed G, 1P,E and 1P,D)
// over seeded values of typical magnitude, next to glibc snprintf writing a
// comparable field ("%24.15E"); and F10.3, as a format's F asks for it, over
// the values of a table (1 to 99999, either sign), next to "%10.3f". Read
// off one run: the list-directed G costs about two digit generations, the E
// and D fields about one; none of them allocates (the fixed workspace covers
// every report field). F10.3 is the one-pass F field.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <random>
#include <vector>

#include "editing/edit_real.h"

#include "typical_values.h"

namespace {

using qmr::EditReal;
using qmr::RealValue;

using qmr::bench::TypicalValues;

void ListDirected32(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[15];
  std::size_t i = 0;
  for (auto _ : state) {
    const RealValue v = RealValue::FromFloat(static_cast<float>(values[i++ & 1023]));
    benchmark::DoNotOptimize(
        EditReal(v, {15, 1, 7, 15, 2, qmr::ExponentDigitsGiven | qmr::RoundingValid}, field));
    benchmark::ClobberMemory();
  }
}

void ListDirected64(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[24];
  std::size_t i = 0;
  for (auto _ : state) {
    const RealValue v = RealValue::FromDouble(values[i++ & 1023]);
    benchmark::DoNotOptimize(
        EditReal(v, {24, 1, 15, 24, 3, qmr::ExponentDigitsGiven | qmr::RoundingValid}, field));
    benchmark::ClobberMemory();
  }
}

void ListDirected128(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[43];
  std::size_t i = 0;
  for (auto _ : state) {
    const __float128 q = values[i++ & 1023];
    const RealValue v = RealValue::FromBinary128(qmr::FromBits(std::bit_cast<qmr::uint128>(q)));
    benchmark::DoNotOptimize(
        EditReal(v, {43, 1, 33, 43, 4, qmr::ExponentDigitsGiven | qmr::RoundingValid}, field));
    benchmark::ClobberMemory();
  }
}

void FormattedD24(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[24];
  std::size_t i = 0;
  for (auto _ : state) {
    const RealValue v = RealValue::FromDouble(values[i++ & 1023]);
    benchmark::DoNotOptimize(
        EditReal(v, {24, 1, 15, 0, 0, qmr::ExponentForm | qmr::LetterD | qmr::RoundingValid}, field));
    benchmark::ClobberMemory();
  }
}

// The values of library_write_bench's 5F10.3 table, drawn the same way.
std::vector<double> TableValues() {
  std::mt19937_64 rng(0x7AB1E);
  std::uniform_real_distribution<double> magnitude(1.0, 99999.0);
  std::vector<double> values(1024);
  for (double& v : values) v = magnitude(rng) * ((rng() & 1) != 0 ? -1.0 : 1.0);
  return values;
}

void FormattedF10(benchmark::State& state) {
  const std::vector<double> values = TableValues();
  char field[10];
  std::size_t i = 0;
  for (auto _ : state) {
    const RealValue v = RealValue::FromDouble(values[i++ & 1023]);
    benchmark::DoNotOptimize(EditReal(v, {10, 0, 3, 10, 0, qmr::FixedForm | qmr::RoundingValid}, field));
    benchmark::ClobberMemory();
  }
}

void SnprintfF10(benchmark::State& state) {
  const std::vector<double> values = TableValues();
  char field[16];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(field, sizeof field, "%10.3f", values[i++ & 1023]));
    benchmark::ClobberMemory();
  }
}

void Snprintf24(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char field[32];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(field, sizeof field, "%24.15E", values[i++ & 1023]));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(ListDirected32);
BENCHMARK(ListDirected64);
BENCHMARK(ListDirected128);
BENCHMARK(FormattedD24);
BENCHMARK(Snprintf24);
BENCHMARK(FormattedF10);
BENCHMARK(SnprintfF10);

}  // namespace
