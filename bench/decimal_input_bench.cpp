// Decimal to binary against the standard library's readers of the same
// numbers: DecimalToBinary on the digits and exponent of ES25.17 texts of
// the typical binary64 values against std::from_chars of the texts, and on 36
// digits of binary128 values of the same magnitudes against glibc's
// strtof128. Run pinned to one core, with repetitions:
//   taskset -c 3 build/release/bench/decimal_input_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "conversion/decimal_to_binary.h"
#include "digits/decimal_digits.h"
#include "typical_values.h"

namespace {

struct Input {
  std::string text;    // "-d.ddd...E+xx", as ES25.17 (or ES44.35) writes it, without the blanks
  std::string digits;  // the significant digits alone
  std::int64_t exponent = 0;
  bool negative = false;
};

Input MakeInput(const qmr::RealValue& value, int digits) {
  qmr::DigitRequest request;
  request.value = value;
  request.maxSignificant = digits;
  char workspace[64];
  const qmr::DigitResult r = qmr::GenerateDigits(request, workspace);
  Input in;
  in.negative = r.negative;
  in.digits.assign(r.digits, static_cast<std::size_t>(r.count));
  in.exponent = r.exponent - r.count;
  const int shown = r.exponent - 1;
  in.text = std::string(r.negative ? "-" : "") + in.digits[0] + "." + in.digits.substr(1) + "E" +
            (shown < 0 ? "-" : "+") + (std::abs(shown) < 10 ? "0" : "") + std::to_string(std::abs(shown));
  return in;
}

const std::vector<Input>& Binary64Inputs() {
  static const std::vector<Input> inputs = [] {
    std::vector<Input> v;
    for (double d : qmr::bench::TypicalValues()) v.push_back(MakeInput(qmr::RealValue::FromDouble(d), 18));
    return v;
  }();
  return inputs;
}

// binary128 values of the same magnitudes, their low fraction bits random.
const std::vector<Input>& Binary128Inputs() {
  static const std::vector<Input> inputs = [] {
    std::mt19937_64 rng(0x128);
    std::vector<Input> v;
    for (double d : qmr::bench::TypicalValues()) {
      const auto bits = std::bit_cast<std::uint64_t>(d);
      const std::uint64_t sign = bits >> 63;
      const std::uint64_t biased = ((bits >> 52) & 0x7FF) - 1023 + 16383;
      const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
      const std::uint64_t hi = (sign << 63) | (biased << 48) | (fraction >> 4);
      const std::uint64_t lo = (fraction << 60) | (rng() >> 4);
      v.push_back(MakeInput(qmr::RealValue::FromBinary128(qmr::MakeBinary128(hi, lo)), 36));
    }
    return v;
  }();
  return inputs;
}

void DecimalToBinary64(benchmark::State& state) {
  const auto& inputs = Binary64Inputs();
  for (auto _ : state) {
    for (const Input& in : inputs) {
      const qmr::RealValue v =
          qmr::DecimalToBinary({in.negative, in.digits, in.exponent}, qmr::RealKind::Binary64, qmr::RoundingMode::NearestEven);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(DecimalToBinary64);

void FromChars64(benchmark::State& state) {
  const auto& inputs = Binary64Inputs();
  for (auto _ : state) {
    for (const Input& in : inputs) {
      double d = 0;
      std::from_chars(in.text.data(), in.text.data() + in.text.size(), d);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(FromChars64);

void DecimalToBinary128(benchmark::State& state) {
  const auto& inputs = Binary128Inputs();
  for (auto _ : state) {
    for (const Input& in : inputs) {
      const qmr::RealValue v = qmr::DecimalToBinary({in.negative, in.digits, in.exponent}, qmr::RealKind::Binary128,
                                                    qmr::RoundingMode::NearestEven);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(DecimalToBinary128);

void Strtof128(benchmark::State& state) {
  const auto& inputs = Binary128Inputs();
  for (auto _ : state) {
    for (const Input& in : inputs) {
      const __float128 v = strtof128(in.text.c_str(), nullptr);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(Strtof128);

// The directed modes take the same paths; one of them, for the record.
void DecimalToBinary64Up(benchmark::State& state) {
  const auto& inputs = Binary64Inputs();
  for (auto _ : state) {
    for (const Input& in : inputs) {
      const qmr::RealValue v =
          qmr::DecimalToBinary({in.negative, in.digits, in.exponent}, qmr::RealKind::Binary64, qmr::RoundingMode::Up);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(DecimalToBinary64Up);

}  // namespace
