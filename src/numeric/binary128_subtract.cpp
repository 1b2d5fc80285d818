#include <utility>

#include "numeric/binary128_arithmetic.h"
#include "numeric/binary128_nan.h"
#include "numeric/binary128_round_pack.h"
#include "platform/floating_point_control.h"

namespace qmr {

namespace {

// Significands are moved up by this many bits before aligning, so that bits
// shifted out of the smaller operand land well below the rounding position:
// 113 + 14 = 127 bits leaves one bit for the carry of an addition.
constexpr int kGuardBits = 14;

struct Magnitude {
  std::int32_t biasedExponent;  // subnormals are read with exponent 1, like the smallest normal
  uint128 significand;          // with the implicit bit, shifted up by kGuardBits
};

Magnitude MagnitudeOf(Binary128 v) {
  const std::uint32_t e = BiasedExponentOf(v);
  uint128 significand = FractionOf(v);
  if (e != 0) significand |= static_cast<uint128>(1) << kBinary128FractionBits;
  return {e == 0 ? 1 : static_cast<std::int32_t>(e), significand << kGuardBits};
}

// v / 2^count with every bit shifted out ORed into the lowest bit, which
// keeps "something nonzero was lost" for the rounding step.
uint128 ShiftRightJamming(uint128 v, std::int32_t count) {
  if (count == 0) return v;
  if (count >= 128) return v != 0 ? 1 : 0;
  return (v >> count) | ((v << (128 - count)) != 0 ? 1 : 0);
}

std::int32_t ScaleOf(std::int32_t biasedExponent) {
  return biasedExponent - kBinary128ExponentBias - kBinary128FractionBits - kGuardBits;
}

}  // namespace

Binary128 SubtractBinary128(Binary128 a, Binary128 b) {
  const Binary128Rounding mode = RoundingFromX87ControlWord(platform::ReadX87ControlWord());
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);

  const bool signA = SignOf(a);
  const bool signB = SignOf(b);
  if (BiasedExponentOf(a) == kBinary128MaxExponent) {
    if (BiasedExponentOf(b) == kBinary128MaxExponent && signA == signB) return InvalidOperationNaN();
    return a;
  }
  if (BiasedExponentOf(b) == kBinary128MaxExponent) return NegateBinary128(b);

  Magnitude big = MagnitudeOf(a);
  Magnitude small = MagnitudeOf(b);
  bool resultNegative = signA;
  const bool aIsSmaller = big.biasedExponent < small.biasedExponent ||
                          (big.biasedExponent == small.biasedExponent && big.significand < small.significand);
  if (aIsSmaller) {
    std::swap(big, small);
    // Only a difference of magnitudes changes sign when b is the larger one.
    if (signA == signB) resultNegative = !signA;
  }
  const uint128 aligned = ShiftRightJamming(small.significand, big.biasedExponent - small.biasedExponent);

  if (signA != signB) {
    return RoundPackBinary128(resultNegative, ScaleOf(big.biasedExponent), big.significand + aligned, false,
                              mode);
  }
  const uint128 difference = big.significand - aligned;
  if (difference == 0) {
    // An exact zero difference is +0, except when rounding downward.
    return RoundPackBinary128(mode == Binary128Rounding::Downward, 0, 0, false, mode);
  }
  return RoundPackBinary128(resultNegative, ScaleOf(big.biasedExponent), difference, false, mode);
}

}  // namespace qmr
