#pragma once
// A fast path for binary32 and binary64 requests of at most 18 digits: one
// 64 x 128-bit multiplication by a truncated power of ten, with the error of
// the truncation carried along. It answers only when that error cannot change
// the kept digits or the rounding decision, and declines (returns false)
// otherwise; the exact path (decimal_digits_exact.h) then answers.
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// On true, `result` is exactly what GenerateDigitsExact would return.
bool GenerateDigitsFast(const DigitRequest& request, std::span<char> workspace, DigitResult& result);

// The same bound as GenerateDigitsFast, for a caller that has decoded the
// value already and wants c significant digits, 1 <= c <= 18, of a finite
// nonzero binary32 or binary64 value `v`. On true, `out` holds exactly the
// digits and exponent GenerateDigitsExact gives in significant-digit mode.
bool RoundDigitsFast(const DecodedReal& v, int c, RoundingMode rounding, RoundedDigits& out);

// The fixed-point sibling: |v| rounded at the d-th digit after the point, as
// the whole number q = |v| x 10^d rounded (0 when it rounds to zero), for a
// finite nonzero binary32 or binary64 value `v` and 0 <= d <= 55 (10^d is
// then held exactly, so every cut and tie is decided). False when
// |v| x 10^d reaches 10^18: on true, q <= 10^18 has at most 19 digits.
// Example: 2.0625 with d = 3, NearestEven: q = 2062.
bool RoundFixedFast(const DecodedReal& v, int d, RoundingMode rounding, std::uint64_t& q);

}  // namespace qmr
