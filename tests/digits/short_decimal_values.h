#pragma once
// Binary32 and binary64 values whose whole decimal expansion is short, for
// sweeping the places where a rounding is decided exactly. Asked for one
// digit fewer than the expansion has, the discarded part of k 2^-t (k odd,
// t > 0) is exactly one half: its expansion ends in 5. Asked for all of them
// or more, nothing is discarded: a cut.
#include <cstdint>
#include <random>

#include "numeric/real_value.h"

namespace qmr::test {

struct ShortDecimal {
  RealValue value;
  int digits = 0;  // significant digits of the expansion, trailing zeros not counted
};

// k 2^t with |t| <= 30 and k a random odd number times a power of five that
// fits the kind's significand; either sign.
ShortDecimal RandomShortDecimal(RealKind kind, std::mt19937_64& rng);

}  // namespace qmr::test
