#include "conversion/decimal_to_binary_exact.h"

#include <cassert>
#include <cstdint>

#include "conversion/wide_integer.h"

namespace qmr {

namespace {

using Limb = WideInteger::Limb;

// Long division (the classical estimate from the top two limbs of the
// dividend and of the divisor, exact or one or two too large, corrected
// before the subtraction and once after it) of `dividend` by `divisor`,
// whose quotient the caller has made shorter than 2^128. Both are
// destroyed; returns the quotient and whether the remainder is non-zero.
uint128 DivideShortQuotient(WideInteger& dividend, WideInteger& divisor, bool& remainderNonZero) {
  const int shift = __builtin_clzll(divisor.limbs()[divisor.size() - 1]);
  divisor.ShiftLeft(shift);
  dividend.ShiftLeft(shift);
  const int n = divisor.size();
  const int m = dividend.size() - n;
  assert(m >= 0 && m <= 2 && dividend.size() < WideInteger::kLimbs);
  Limb* u = dividend.limbs();
  const Limb* v = divisor.limbs();
  u[dividend.size()] = 0;
  const Limb v1 = v[n - 1];
  const Limb v0 = n >= 2 ? v[n - 2] : 0;
  Limb q[3] = {0, 0, 0};
  for (int j = m; j >= 0; --j) {
    const uint128 top = (static_cast<uint128>(u[j + n]) << 64) | u[j + n - 1];
    const Limb u0 = n >= 2 ? u[j + n - 2] : 0;
    uint128 qhat = top / v1;
    uint128 rhat = top % v1;
    if ((qhat >> 64) != 0) {  // only when the top limbs are equal: the digit is at most B - 1
      qhat = ~Limb{0};
      rhat = top - qhat * v1;
    }
    while ((rhat >> 64) == 0 && qhat * v0 > ((rhat << 64) | u0)) {
      --qhat;
      rhat += v1;
    }
    Limb carry = 0;
    Limb borrow = 0;
    for (int i = 0; i <= n; ++i) {
      const uint128 p = static_cast<uint128>(i < n ? v[i] : 0) * static_cast<Limb>(qhat) + carry;
      carry = static_cast<Limb>(p >> 64);
      const Limb a = u[j + i];
      const Limb t = a - static_cast<Limb>(p);
      const Limb b1 = t > a ? 1 : 0;
      u[j + i] = t - borrow;
      borrow = b1 | (t < borrow ? 1 : 0);
    }
    if (borrow != 0) {  // one too many: add the divisor back
      --qhat;
      Limb c = 0;
      for (int i = 0; i <= n; ++i) {
        const uint128 t = static_cast<uint128>(u[j + i]) + (i < n ? v[i] : 0) + c;
        u[j + i] = static_cast<Limb>(t);
        c = static_cast<Limb>(t >> 64);
      }
    }
    q[j] = static_cast<Limb>(qhat);
  }
  assert(q[2] == 0);
  remainderNonZero = false;
  for (int i = 0; i < n; ++i) remainderNonZero = remainderNonZero || u[i] != 0;
  return (static_cast<uint128>(q[1]) << 64) | q[0];
}

}  // namespace

ScaledBinary ScaleDecimalExactly(const TrimmedDecimal& decimal) {
  assert(!decimal.digits.empty() &&
         decimal.digits.size() <= static_cast<std::size_t>(decimal_bounds::kMaxSignificantDigits));
  assert(decimal.leadingPower >= decimal_bounds::kTinyLeadingPower &&
         decimal.leadingPower < decimal_bounds::kOverflowLeadingPower);
  WideInteger d;
  d.AssignDigits(decimal.digits);
  ScaledBinary result;
  if (decimal.exponent >= 0) {
    // D x 10^e is an integer: its top 128 bits and whether any below are set.
    d.MultiplyPowerOfFive(decimal.exponent);
    const int length = d.BitLength();
    result.exponent = decimal.exponent;
    if (length <= 128) {
      result.significand = d.BitsBelow(128);
    } else {
      result.significand = d.BitsBelow(length);
      result.sticky = d.AnyBitBelow(length - 128);
      result.exponent += length - 128;
    }
    if (decimal.truncated) {
      result.sticky = true;
      const int room = LeadingZeros(result.significand);
      result.significand <<= room;
      result.exponent -= room;
    }
    return result;
  }
  // D / 10^f = (D x 2^t / 5^f) x 2^(-t-f), with t chosen so that the
  // quotient has 127 or 128 bits; a negative t moves the power of two to
  // the divisor.
  const int f = -decimal.exponent;
  WideInteger five;
  five.MultiplyAdd(1, 1);
  five.MultiplyPowerOfFive(f);
  const int t = 127 + five.BitLength() - d.BitLength();
  if (t >= 0) {
    d.ShiftLeft(t);
  } else {
    five.ShiftLeft(-t);
  }
  bool remainder = false;
  result.significand = DivideShortQuotient(d, five, remainder);
  result.exponent = -t - f;
  result.sticky = remainder || decimal.truncated;
  return result;
}

PackedBinary DecimalToBinaryExact(const TrimmedDecimal& decimal, RealFormat format, Binary128Rounding mode) {
  const ScaledBinary scaled = ScaleDecimalExactly(decimal);
  return RoundPackBinary(format, decimal.negative, scaled.exponent, scaled.significand, scaled.sticky, mode);
}

}  // namespace qmr
