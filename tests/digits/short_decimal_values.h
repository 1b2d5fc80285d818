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

// A tie at the d-th place after the point (0 <= d <= 19), or one of its two
// neighbours: (2j + 1) / 2^(d+1) is half a unit of 10^-d off a multiple of
// it (times 10^d it is an odd multiple of 5^d / 2), exact in the kind for
// any j the significand holds. Either sign; the neighbour is the next value
// up or down, a hair either side of the tie.
RealValue RandomTieAtPlace(RealKind kind, int d, std::mt19937_64& rng);

}  // namespace qmr::test
