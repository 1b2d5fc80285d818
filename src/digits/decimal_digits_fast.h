#pragma once
// A fast path for binary32 and binary64 requests of at most 18 digits: one
// 64 x 128-bit multiplication by a truncated power of ten, with the error of
// the truncation carried along. It answers only when that error cannot change
// the kept digits or the rounding decision, and declines (returns false)
// otherwise; the exact path (decimal_digits_exact.h) then answers.
#include <cstdint>
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// On true, `result` is exactly what GenerateDigitsExact would return.
bool GenerateDigitsFast(const DigitRequest& request, std::span<char> workspace, DigitResult& result);

// c significant digits of a value, rounded, as one integer: |v| rounds to
// q x 10^(exponent - c) with 10^(c-1) <= q < 10^c, so the digits are those of
// q and the decimal exponent is that of 0.d1 d2 ... dc x 10^exponent.
struct RoundedDigits {
  std::uint64_t q = 0;
  std::int32_t exponent = 0;
};

// The same bound as GenerateDigitsFast, for a caller that has decoded the
// value already and wants c significant digits, 1 <= c <= 18, of a finite
// nonzero binary32 or binary64 value `v`. On true, `out` holds exactly the
// digits and exponent GenerateDigitsExact gives in significant-digit mode.
bool RoundDigitsFast(const DecodedReal& v, int c, RoundingMode rounding, RoundedDigits& out);

}  // namespace qmr
