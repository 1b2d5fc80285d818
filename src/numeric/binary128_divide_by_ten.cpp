#include "numeric/binary128_arithmetic.h"
#include "numeric/binary128_nan.h"
#include "numeric/binary128_round_pack.h"

namespace qmr {

namespace {

int LeadingZeros(uint128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  const auto lo = static_cast<std::uint64_t>(v);
  return hi != 0 ? __builtin_clzll(hi) : 64 + __builtin_clzll(lo);
}

}  // namespace

Binary128 DivideBinary128ByTen(Binary128 a) {
  const std::uint32_t e = BiasedExponentOf(a);
  if (e == kBinary128MaxExponent) return IsNaN(a) ? PropagateNaN(a, a) : a;
  uint128 significand = FractionOf(a);
  if (e != 0) significand |= static_cast<uint128>(1) << kBinary128FractionBits;
  if (significand == 0) return a;
  // With the dividend's leading bit at bit 127 the quotient has at least 124
  // bits, eleven more than the result keeps; a nonzero remainder only says
  // the exact quotient lies strictly between q and q + 1.
  const int shift = LeadingZeros(significand);
  const uint128 dividend = significand << shift;
  const uint128 quotient = dividend / 10;
  const bool remainder = dividend % 10 != 0;
  const std::int32_t scale =
      (e == 0 ? 1 : static_cast<std::int32_t>(e)) - kBinary128ExponentBias - kBinary128FractionBits - shift;
  return RoundPackBinary128(SignOf(a), scale, quotient, remainder, Binary128Rounding::NearestEven);
}

}  // namespace qmr
