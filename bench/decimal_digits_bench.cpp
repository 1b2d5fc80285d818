// GenerateDigits against glibc snprintf("%.*e") and std::to_chars(scientific,
// precision) on the same seeded inputs. Read the ratios off one run:
//   qmr/<set> time <= to_chars/<set> time for every binary32/binary64 set,
//   qmr_field/<set> (the whole ESw.d field, d = digits - 1) <= to_chars/<set>,
//   qmr_expansion/<set> (qmr-edit -v's exact expansion) <= mpfr_expansion/<set>
//   for binary64's full range and binary128's full range, smallest and
//   largest binades (MPFR, a benchmark-only dependency: without it those
//   lines are missing).
// Before anything is timed, every contender's answer for every input is
// checked against GenerateDigits once; a difference ends the run.
// binary128 has no formatter that the project may run; "snprintf_long_double_rough"
// formats the nearest long double and is a rough figure only (below about
// 3.6e-4951 that long double is zero, so the near_2^-16494 figure means nothing).
// "qmr_exact_path" times the exact path alone, which answers whatever the fast
// paths decline; the "exact_fallback" counter of each qmr/<set> line is the
// fraction of that set's requests that the fast paths decline.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "digits/decimal_digits.h"
#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_fast.h"
#include "digits/decimal_digits_integer.h"
#include "digits/decimal_digits_long.h"
#include "digits/decimal_digits_wide.h"
#include "editing/edit_real.h"
#include "tools/exact_decimal.h"

#if defined(QMR_BENCH_HAVE_MPFR)
#include <gmp.h>
#include <mpfr.h>
#endif

namespace {

using qmr::RealKind;
using qmr::RealValue;
using u128 = unsigned __int128;

enum class Set { Typical, FullRange, Subnormal, TinyExtreme, HugeExtreme, ExactIntegers };

struct Shape {
  int exponentBits;
  int fractionBits;
};

Shape ShapeOf(RealKind kind) {
  return kind == RealKind::Binary32   ? Shape{8, 23}
         : kind == RealKind::Binary64 ? Shape{11, 52}
                                      : Shape{15, 112};
}

std::vector<RealValue> MakeInputs(RealKind kind, Set set) {
  std::mt19937_64 rng(0xBE7C4 + static_cast<unsigned>(kind) * 16 + static_cast<unsigned>(set));
  const Shape s = ShapeOf(kind);
  const std::uint32_t maxBiased = (1u << s.exponentBits) - 1;
  const std::uint32_t bias = maxBiased / 2;
  const u128 fractionMask = (static_cast<u128>(1) << s.fractionBits) - 1;
  std::vector<RealValue> values;
  for (int i = 0; i < 1024; ++i) {
    const u128 fraction = ((static_cast<u128>(rng()) << 64) | rng()) & fractionMask;
    std::uint32_t biased = 0;
    u128 f = fraction;
    switch (set) {
      case Set::Typical:  // decimal exponents -30 .. 30: binary exponents -99 .. 99
        biased = bias - 99 + static_cast<std::uint32_t>(rng() % 199);
        break;
      case Set::FullRange: biased = 1 + static_cast<std::uint32_t>(rng() % (maxBiased - 1)); break;
      case Set::Subnormal:
        f = fraction >> (rng() % s.fractionBits);
        if (f == 0) f = 1;
        break;
      case Set::TinyExtreme:  // near 2^-16494: the smallest subnormals
        f = fraction >> (s.fractionBits - 1 - rng() % 8);
        if (f == 0) f = 1;
        break;
      case Set::HugeExtreme:  // the top binade, up to the largest finite value
        biased = maxBiased - 1;
        break;
      case Set::ExactIntegers: {  // integers too long for the kind's usual digit count
        const auto [low, high] = kind == RealKind::Binary32   ? std::pair{25u, 40u}
                                 : kind == RealKind::Binary64 ? std::pair{57u, 70u}
                                                              : std::pair{113u, 125u};
        biased = bias + low + static_cast<std::uint32_t>(rng() % (high - low + 1));
        break;
      }
    }
    const u128 bits = (static_cast<u128>(rng() & 1) << (s.exponentBits + s.fractionBits)) |
                      (static_cast<u128>(biased) << s.fractionBits) | f;
    values.push_back(RealValue{kind, qmr::FromBits(bits)});
  }
  return values;
}

qmr::DigitRequest RequestFor(const RealValue& value, int digits) {
  return qmr::DigitRequest{value, false, digits, 0, qmr::RoundingMode::NearestEven};
}

double FallbackFraction(const std::vector<RealValue>& values, int digits) {
  char workspace[128];
  int declined = 0;
  for (const RealValue& v : values) {
    qmr::DigitResult r;
    const qmr::DigitRequest request = RequestFor(v, digits);
    if (!qmr::GenerateDigitsFast(request, workspace, r) &&
        !qmr::GenerateDigitsInteger(request, workspace, r) &&
        !qmr::GenerateDigitsLong(request, workspace, r) && !qmr::GenerateDigitsWide(request, workspace, r)) {
      ++declined;
    }
  }
  return static_cast<double>(declined) / static_cast<double>(values.size());
}

template <qmr::DigitResult (*Generate)(const qmr::DigitRequest&, std::span<char>)>
void RunQmr(benchmark::State& state, const std::vector<RealValue>& values, int digits) {
  char workspace[128];
  std::size_t i = 0;
  for (auto _ : state) {
    // The workspace a request of `digits` digits needs, as the editor gives it.
    const qmr::DigitResult r = Generate(RequestFor(values[i++ & 1023], digits),
                                        std::span<char>(workspace, static_cast<std::size_t>(digits) + 2));
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename T>
T As(const RealValue& v) {
  T x;
  std::memcpy(&x, &v.bits.lo, sizeof x);
  return x;
}

template <typename T>
void RunSnprintf(benchmark::State& state, const std::vector<RealValue>& values, int digits) {
  std::vector<T> xs;
  for (const RealValue& v : values) xs.push_back(As<T>(v));
  char out[128];
  std::size_t i = 0;
  for (auto _ : state) {
    const int n = std::snprintf(out, sizeof out, "%.*e", digits - 1, static_cast<double>(xs[i++ & 1023]));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename T>
void RunToChars(benchmark::State& state, const std::vector<RealValue>& values, int digits) {
  std::vector<T> xs;
  for (const RealValue& v : values) xs.push_back(As<T>(v));
  char out[128];
  std::size_t i = 0;
  for (auto _ : state) {
    const auto r =
        std::to_chars(out, out + sizeof out, xs[i++ & 1023], std::chars_format::scientific, digits - 1);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void RunSnprintfLongDouble(benchmark::State& state, const std::vector<RealValue>& values, int digits) {
  std::vector<long double> xs;
  for (const RealValue& v : values) {
    __float128 q;
    std::memcpy(&q, &v.bits, sizeof q);
    xs.push_back(static_cast<long double>(q));
  }
  char out[128];
  std::size_t i = 0;
  for (auto _ : state) {
    const int n = std::snprintf(out, sizeof out, "%.*Le", digits - 1, xs[i++ & 1023]);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// Digits and decimal exponent X (value = 0.digits x 10^X) of " -d.ddd[eE]+XX"
// (the letter may be missing before a four-digit exponent).
std::pair<std::string, int> Scientific(const char* text) {
  std::string digits;
  const char* p = text;
  while (*p == ' ' || *p == '-' || *p == '+') ++p;
  for (; (*p >= '0' && *p <= '9') || *p == '.'; ++p) {
    if (*p != '.') digits += *p;
  }
  if (*p == 'e' || *p == 'E') ++p;
  return {digits, std::atoi(p) + 1};
}

std::pair<std::string, int> QmrAnswer(const RealValue& v, int digits) {
  char workspace[128];
  const qmr::DigitResult r = qmr::GenerateDigits(RequestFor(v, digits), workspace);
  return {std::string(r.digits, static_cast<std::size_t>(r.count)), r.exponent};
}

void MustAgree(const char* contender, const std::string& suffix, const char* text, const RealValue& v,
               int digits) {
  const auto want = QmrAnswer(v, digits);
  if (Scientific(text) != want) {
    std::fprintf(stderr, "%s/%s: \"%s\" differs from %s X %d\n", contender, suffix.c_str(), text,
                 want.first.c_str(), want.second);
    std::exit(1);
  }
}

// The ESw.d field of `digits` significant digits: sign, "d.", d - 1 digits, "E+xxx".
struct EsShape {
  int w;
  int d;
};

EsShape EsFor(int digits) { return {digits + 8, digits - 1}; }

template <typename T>
void CheckAnswers(const std::vector<RealValue>& values, int digits, const std::string& suffix) {
  char out[160];
  for (const RealValue& v : values) {
    const T x = As<T>(v);
    std::snprintf(out, sizeof out, "%.*e", digits - 1, static_cast<double>(x));
    MustAgree("snprintf", suffix, out, v, digits);
    const auto r = std::to_chars(out, out + sizeof out - 1, x, std::chars_format::scientific, digits - 1);
    *r.ptr = '\0';
    MustAgree("to_chars", suffix, out, v, digits);
  }
}

void CheckFields(const std::vector<RealValue>& values, int digits, const std::string& suffix) {
  const EsShape es = EsFor(digits);
  char out[160];
  const qmr::EditRequest request{
      .w = es.w, .d = static_cast<std::int16_t>(es.d), .flags = qmr::Scientific | qmr::RoundingValid};
  for (const RealValue& v : values) {
    qmr::EditReal(v, request, out);
    out[es.w] = '\0';
    MustAgree("qmr_field", suffix, out, v, digits);
  }
}

void RunField(benchmark::State& state, const std::vector<RealValue>& values, int digits) {
  const EsShape es = EsFor(digits);
  char field[160];
  const qmr::EditRequest request{
      .w = es.w, .d = static_cast<std::int16_t>(es.d), .flags = qmr::Scientific | qmr::RoundingValid};
  std::size_t i = 0;
  for (auto _ : state) {
    const qmr::EditStatus s = qmr::EditReal(values[i++ & 1023], request, field);
    benchmark::DoNotOptimize(s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The whole exact expansion (qmr-edit -v) of every input.
void RunExpansion(benchmark::State& state, const std::vector<RealValue>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string text = qmr::tools::ExactDecimal(values[i++ & 1023]);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

#if defined(QMR_BENCH_HAVE_MPFR)
// The significant digits of an expansion ("-0.00123" -> "123") and the
// decimal exponent X of 0.digits x 10^X.
std::pair<std::string, int> ExpansionDigits(const std::string& text) {
  std::string digits;
  int exponent = 0;
  bool point = false;
  for (char ch : text) {
    if (ch == '.') {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      if (digits.empty() && ch == '0') {
        if (point) --exponent;
        continue;
      }
      digits += ch;
      if (!point) ++exponent;
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

// MPFR writes the exact expansion when asked for at least as many digits as
// it has: |v| = m * 2^e has at most bits(m) * log10(2) + max(-e, 0) * log10(5)
// + e * log10(2) + 2 significant digits.
std::size_t ExactDigitCount(const qmr::DecodedReal& d) {
  const double bits = qmr::BitLength(d.significand);
  const double count =
      d.exponent < 0 ? bits * 0.30103 + -d.exponent * 0.69898 : (bits + d.exponent) * 0.30103;
  return static_cast<std::size_t>(count) + 3;
}

struct MpfrInput {
  mpfr_t x;
  std::size_t digits;
};

std::vector<MpfrInput>* MpfrInputs(const std::vector<RealValue>& values) {
  auto* inputs = new std::vector<MpfrInput>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const qmr::DecodedReal d = qmr::Decode(values[i]);
    MpfrInput& in = (*inputs)[i];
    mpfr_init2(in.x, 113);
    mpz_t m;
    mpz_init(m);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(d.significand),
                                    static_cast<std::uint64_t>(d.significand >> 64)};
    mpz_import(m, 2, -1, sizeof words[0], 0, 0, words);
    if (d.negative) mpz_neg(m, m);
    mpfr_set_z_2exp(in.x, m, d.exponent, MPFR_RNDN);  // exact: m has at most 113 bits
    mpz_clear(m);
    in.digits = ExactDigitCount(d);
  }
  return inputs;
}

void CheckMpfr(const std::vector<RealValue>& values, const std::vector<MpfrInput>& inputs) {
  std::vector<char> out(12000);
  for (std::size_t i = 0; i < values.size(); ++i) {
    mpfr_exp_t exponent = 0;
    mpfr_get_str(out.data(), &exponent, 10, inputs[i].digits, inputs[i].x, MPFR_RNDN);
    const auto got = ExpansionDigits(out.data());
    const auto want = ExpansionDigits(qmr::tools::ExactDecimal(values[i]));
    if (got.first != want.first || static_cast<int>(exponent) != want.second) {
      std::fprintf(stderr, "mpfr_expansion: %s X %ld differs from %s X %d\n", got.first.c_str(),
                   static_cast<long>(exponent), want.first.c_str(), want.second);
      std::exit(1);
    }
  }
}

void RunMpfrExpansion(benchmark::State& state, const std::vector<MpfrInput>& inputs) {
  std::vector<char> out(12000);
  std::size_t i = 0;
  for (auto _ : state) {
    const MpfrInput& in = inputs[i++ & 1023];
    mpfr_exp_t exponent = 0;
    benchmark::DoNotOptimize(mpfr_get_str(out.data(), &exponent, 10, in.digits, in.x, MPFR_RNDN));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
#endif

const char* SetName(Set s);

void RegisterExpansion(RealKind kind, Set set) {
  const auto* values = new std::vector<RealValue>(MakeInputs(kind, set));
  const std::string suffix = std::string(kind == RealKind::Binary64 ? "b64" : "b128") + "/" + SetName(set);
  benchmark::RegisterBenchmark(("qmr_expansion/" + suffix).c_str(),
                               [values](benchmark::State& st) { RunExpansion(st, *values); });
#if defined(QMR_BENCH_HAVE_MPFR)
  const std::vector<MpfrInput>* inputs = MpfrInputs(*values);
  CheckMpfr(*values, *inputs);
  benchmark::RegisterBenchmark(("mpfr_expansion/" + suffix).c_str(),
                               [inputs](benchmark::State& st) { RunMpfrExpansion(st, *inputs); });
#endif
}

const char* SetName(Set s) {
  switch (s) {
    case Set::Typical: return "typical";
    case Set::FullRange: return "full_range";
    case Set::Subnormal: return "subnormal";
    case Set::TinyExtreme: return "near_2^-16494";
    case Set::HugeExtreme: return "near_largest";
    case Set::ExactIntegers: return "exact_integers";
  }
  return "?";
}

void Register(RealKind kind, Set set, int digits) {
  // The inputs live as long as the run.
  const auto* values = new std::vector<RealValue>(MakeInputs(kind, set));
  const char* kindName = kind == RealKind::Binary32 ? "b32" : kind == RealKind::Binary64 ? "b64" : "b128";
  const std::string suffix = std::string(kindName) + "/" + SetName(set) + "/" + std::to_string(digits);
  const double fallback = FallbackFraction(*values, digits);
  benchmark::RegisterBenchmark(("qmr/" + suffix).c_str(), [values, digits, fallback](benchmark::State& st) {
    RunQmr<&qmr::GenerateDigits>(st, *values, digits);
    st.counters["exact_fallback"] = fallback;
  });
  // The exact path alone: what a request the fast paths decline costs.
  benchmark::RegisterBenchmark(("qmr_exact_path/" + suffix).c_str(), [values, digits](benchmark::State& st) {
    RunQmr<&qmr::GenerateDigitsExact>(st, *values, digits);
  });
  CheckFields(*values, digits, suffix);
  benchmark::RegisterBenchmark(("qmr_field/" + suffix).c_str(),
                               [values, digits](benchmark::State& st) { RunField(st, *values, digits); });
  if (kind == RealKind::Binary32) {
    CheckAnswers<float>(*values, digits, suffix);
    benchmark::RegisterBenchmark(("snprintf/" + suffix).c_str(), [values, digits](benchmark::State& st) {
      RunSnprintf<float>(st, *values, digits);
    });
    benchmark::RegisterBenchmark(("to_chars/" + suffix).c_str(), [values, digits](benchmark::State& st) {
      RunToChars<float>(st, *values, digits);
    });
  } else if (kind == RealKind::Binary64) {
    CheckAnswers<double>(*values, digits, suffix);
    benchmark::RegisterBenchmark(("snprintf/" + suffix).c_str(), [values, digits](benchmark::State& st) {
      RunSnprintf<double>(st, *values, digits);
    });
    benchmark::RegisterBenchmark(("to_chars/" + suffix).c_str(), [values, digits](benchmark::State& st) {
      RunToChars<double>(st, *values, digits);
    });
  } else {
    benchmark::RegisterBenchmark(
        ("snprintf_long_double_rough/" + suffix).c_str(),
        [values, digits](benchmark::State& st) { RunSnprintfLongDouble(st, *values, digits); });
  }
}

const bool kRegistered = [] {
  for (Set set : {Set::Typical, Set::FullRange, Set::Subnormal}) {
    Register(RealKind::Binary32, set, 8);
    Register(RealKind::Binary64, set, 16);
    Register(RealKind::Binary64, set, 17);
    Register(RealKind::Binary128, set, 34);
  }
  // The long fields: every set of both kinds at 30 and 37 digits.
  for (Set set : {Set::Typical, Set::FullRange, Set::Subnormal, Set::TinyExtreme, Set::HugeExtreme,
                  Set::ExactIntegers}) {
    for (int digits : {30, 37}) {
      Register(RealKind::Binary32, set, digits);
      Register(RealKind::Binary64, set, digits);
    }
  }
  Register(RealKind::Binary32, Set::ExactIntegers, 8);
  Register(RealKind::Binary64, Set::ExactIntegers, 17);
  Register(RealKind::Binary128, Set::ExactIntegers, 34);
  Register(RealKind::Binary128, Set::TinyExtreme, 34);
  Register(RealKind::Binary128, Set::HugeExtreme, 34);
  RegisterExpansion(RealKind::Binary64, Set::FullRange);
  for (Set set : {Set::FullRange, Set::TinyExtreme, Set::HugeExtreme})
    RegisterExpansion(RealKind::Binary128, set);
  return true;
}();

}  // namespace
