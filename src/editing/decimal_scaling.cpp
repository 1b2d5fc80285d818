#include "editing/decimal_scaling.h"

#include "numeric/binary128.h"
#include "numeric/binary128_arithmetic.h"

namespace qmr::edit {
namespace {

constexpr int kWorkingBits = 53;

// Drops the low `shift` bits (0 < shift < 128) of `sig`, rounding to
// nearest, ties to even; `sticky` says nonzero bits were dropped earlier.
// Every rounding of the scaling goes through here.
uint128 RoundNearestEven(uint128 sig, int shift, bool sticky) {
  const uint128 kept = sig >> shift;
  const uint128 rest = sig & ((static_cast<uint128>(1) << shift) - 1);
  const uint128 half = static_cast<uint128>(1) << (shift - 1);
  const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
  return up ? kept + 1 : kept;
}

// A value sig * 2^exp in the working precision: sig in [2^52, 2^53). The
// exponent needs no bound: 128 steps move it by less than 600.
struct Working {
  std::uint64_t sig;
  std::int32_t exp;
};

Working RoundToWorking(uint128 sig, std::int32_t exp, bool sticky) {
  const int length = BitLength(sig);
  if (length <= kWorkingBits) {
    return {static_cast<std::uint64_t>(sig << (kWorkingBits - length)), exp - (kWorkingBits - length)};
  }
  const int shift = length - kWorkingBits;
  uint128 kept = RoundNearestEven(sig, shift, sticky);
  exp += shift;
  if (kept >> kWorkingBits != 0) {  // the rounding carried into a new bit
    kept >>= 1;
    ++exp;
  }
  return {static_cast<std::uint64_t>(kept), exp};
}

Working TimesTen(Working v) { return RoundToWorking(static_cast<uint128>(v.sig) * 10, v.exp, false); }

Working DividedByTen(Working v) {
  // 64 extra bits give the quotient 113 or more bits, far more than the
  // 53 kept; the remainder only matters as "something was dropped".
  const uint128 numerator = static_cast<uint128>(v.sig) << 64;
  return RoundToWorking(numerator / 10, v.exp - 64, numerator % 10 != 0);
}

// The one final rounding into binary32 or binary64, with gradual underflow
// and overflow to infinity.
RealValue RoundToFormat(RealKind kind, bool negative, Working v) {
  const RealFormat f = FormatOf(kind);
  const int precision = f.fractionBits + 1;
  const std::int32_t minQuantum = 1 - f.exponentBias - f.fractionBits;
  const std::int32_t top = v.exp + kWorkingBits - 1;
  std::int32_t quantum = top - (precision - 1);
  if (quantum < minQuantum) quantum = minQuantum;
  const std::int32_t shift = quantum - v.exp;  // >= 53 - precision >= 0
  uint128 m = v.sig;
  if (shift >= 127) {
    m = 0;  // far below half the smallest subnormal
  } else if (shift > 0) {
    m = RoundNearestEven(m, shift, false);
  }
  if (m >> precision != 0) {
    m >>= 1;
    ++quantum;
  }
  const uint128 sign = static_cast<uint128>(negative ? 1 : 0) << (f.storageBits - 1);
  const uint128 hidden = static_cast<uint128>(1) << f.fractionBits;
  uint128 bits = 0;
  if (m != 0 && quantum + BitLength(m) - 1 > f.exponentBias) {
    bits = static_cast<uint128>((1u << f.exponentBits) - 1) << f.fractionBits;  // infinity
  } else if (m >= hidden) {
    const auto biased = static_cast<uint128>(quantum + f.fractionBits + f.exponentBias);
    bits = (biased << f.fractionBits) | (m - hidden);
  } else {
    bits = m;  // subnormal or zero
  }
  return RealValue{kind, FromBits(sign | bits)};
}

RealValue ScaleBinary128(const RealValue& value, std::int32_t k) {
  Binary128 v = value.bits;
  for (std::int32_t i = 0; i < k; ++i) v = MultiplyBinary128ByTen(v);
  for (std::int32_t i = 0; i > k; --i) v = DivideBinary128ByTen(v);
  return RealValue::FromBinary128(v);
}

}  // namespace

RealValue ScaleByPowerOfTen(const RealValue& value, std::int32_t k) {
  if (value.kind == RealKind::Binary128) return ScaleBinary128(value, k);
  const DecodedReal decoded = Decode(value);
  if (decoded.cls != RealClass::Finite || k == 0) return value;
  Working v = RoundToWorking(decoded.significand, decoded.exponent, false);  // exact: <= 53 bits
  for (std::int32_t i = 0; i < k; ++i) v = TimesTen(v);
  for (std::int32_t i = 0; i > k; --i) v = DividedByTen(v);
  return RoundToFormat(value.kind, decoded.negative, v);
}

}  // namespace qmr::edit
