#include <utility>

#include "numeric/binary128_arithmetic.h"
#include "numeric/binary128_nan.h"
#include "numeric/binary128_round_pack.h"

namespace qmr {

namespace {

// Significands are moved up by this many bits before aligning, so that bits
// shifted out of the smaller operand land well below the rounding position:
// 113 + 14 = 127 bits leaves one bit for the carry of an addition.
constexpr int kGuardBits = 14;

// The operand's magnitude with its significand shifted up by kGuardBits.
Binary128Magnitude GuardedMagnitudeOf(Binary128 v) {
  Binary128Magnitude m = MagnitudeOf(v);
  m.significand <<= kGuardBits;
  m.exponent -= kGuardBits;
  return m;
}

// v / 2^count with every bit shifted out ORed into the lowest bit, which
// keeps "something nonzero was lost" for the rounding step.
uint128 ShiftRightJamming(uint128 v, std::int32_t count) {
  if (count == 0) return v;
  if (count >= 128) return v != 0 ? 1 : 0;
  return (v >> count) | ((v << (128 - count)) != 0 ? 1 : 0);
}

}  // namespace

Binary128 SubtractBinary128(Binary128 a, Binary128 b, Binary128Rounding mode) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);

  const bool signA = SignOf(a);
  const bool signB = SignOf(b);
  if (BiasedExponentOf(a) == kBinary128MaxExponent) {
    if (BiasedExponentOf(b) == kBinary128MaxExponent && signA == signB) return InvalidOperationNaN();
    return a;
  }
  if (BiasedExponentOf(b) == kBinary128MaxExponent) return NegateBinary128(b);

  Binary128Magnitude big = GuardedMagnitudeOf(a);
  Binary128Magnitude small = GuardedMagnitudeOf(b);
  bool resultNegative = signA;
  const bool aIsSmaller = big.exponent < small.exponent ||
                          (big.exponent == small.exponent && big.significand < small.significand);
  if (aIsSmaller) {
    std::swap(big, small);
    // Only a difference of magnitudes changes sign when b is the larger one.
    if (signA == signB) resultNegative = !signA;
  }
  const uint128 aligned = ShiftRightJamming(small.significand, big.exponent - small.exponent);

  if (signA != signB) {
    return RoundPackBinary128(resultNegative, big.exponent, big.significand + aligned, false, mode);
  }
  const uint128 difference = big.significand - aligned;
  if (difference == 0) {
    // An exact zero difference is +0, except when rounding downward.
    return RoundPackBinary128(mode == Binary128Rounding::Down, 0, 0, false, mode);
  }
  return RoundPackBinary128(resultNegative, big.exponent, difference, false, mode);
}

}  // namespace qmr
