#include "numeric/binary128_arithmetic.h"
#include "numeric/binary128_nan.h"
#include "numeric/binary128_round_pack.h"

namespace qmr {

Binary128 MultiplyBinary128ByTen(Binary128 a) {
  const std::uint32_t e = BiasedExponentOf(a);
  if (e == kBinary128MaxExponent) return IsNaN(a) ? PropagateNaN(a, a) : a;
  uint128 significand = FractionOf(a);
  if (e != 0) significand |= static_cast<uint128>(1) << kBinary128FractionBits;
  // 113 bits times ten is at most 117 bits: the product is exact and the
  // only rounding is the one at the end.
  const std::int32_t scale =
      (e == 0 ? 1 : static_cast<std::int32_t>(e)) - kBinary128ExponentBias - kBinary128FractionBits;
  return RoundPackBinary128(SignOf(a), scale, significand * 10, false, Binary128Rounding::NearestEven);
}

}  // namespace qmr
