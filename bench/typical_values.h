#pragma once
// The values of typical magnitude that the field benchmarks share, so that
// their figures describe the same inputs: 1024 seeded binary64 values with
// decimal exponents spread evenly over -30..30, half of them negative.
#include <cmath>
#include <random>
#include <vector>

namespace qmr::bench {

inline std::vector<double> TypicalValues() {
  std::mt19937_64 rng(0xBE7C4);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  std::vector<double> values(1024);
  for (double& v : values) v = std::pow(10.0, exponent(rng)) * ((rng() & 1) != 0 ? -1.0 : 1.0);
  return values;
}

}  // namespace qmr::bench
