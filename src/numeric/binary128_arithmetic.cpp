// Negation and the scalings by ten; subtraction, the one operation with
// alignment and cancellation, has its own file (binary128_subtract.cpp).
#include "numeric/binary128_arithmetic.h"

#include "numeric/binary128_nan.h"
#include "numeric/binary128_round_pack.h"

namespace qmr {

// Only the sign bit changes, so the operation is exact for every encoding
// (zeros and NaNs included) and needs no floating-point unit at all.
Binary128 NegateBinary128(Binary128 a) { return Binary128{a.lo, a.hi ^ (std::uint64_t{1} << 63)}; }

Binary128 MultiplyBinary128ByTen(Binary128 a) {
  if (BiasedExponentOf(a) == kBinary128MaxExponent) return IsNaN(a) ? PropagateNaN(a, a) : a;
  const Binary128Magnitude m = MagnitudeOf(a);
  // 113 bits times ten is at most 117 bits: the product is exact and the
  // only rounding is the one at the end.
  return RoundPackBinary128(SignOf(a), m.exponent, m.significand * 10, false, Binary128Rounding::NearestEven);
}

Binary128 DivideBinary128ByTen(Binary128 a) {
  if (BiasedExponentOf(a) == kBinary128MaxExponent) return IsNaN(a) ? PropagateNaN(a, a) : a;
  const Binary128Magnitude m = MagnitudeOf(a);
  if (m.significand == 0) return a;
  // With the dividend's leading bit at bit 127 the quotient has at least 124
  // bits, eleven more than the result keeps; a nonzero remainder only says
  // the exact quotient lies strictly between q and q + 1.
  const int shift = LeadingZeros(m.significand);
  const uint128 dividend = m.significand << shift;
  const uint128 quotient = dividend / 10;
  const bool remainder = dividend % 10 != 0;
  return RoundPackBinary128(SignOf(a), m.exponent - shift, quotient, remainder,
                            Binary128Rounding::NearestEven);
}

}  // namespace qmr
