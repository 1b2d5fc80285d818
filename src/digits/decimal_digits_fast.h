#pragma once
// A fast path for binary32 and binary64 requests of at most 18 digits: one
// 64 x 128-bit multiplication by a truncated power of ten, with the error of
// the truncation carried along. It answers only when that error cannot change
// the kept digits or the rounding decision, and declines (returns false)
// otherwise; the exact path (decimal_digits_exact.h) then answers.
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// At most 18 digits: while the decimal exponent is still one too low, q may
// reach 10^(c+1) <= 10^19, which still fits 64 bits.
inline constexpr int kMaxFastDigits = 18;

// On true, `result` is exactly what GenerateDigitsExact would return.
bool GenerateDigitsFast(const DigitRequest& request, std::span<char> workspace, DigitResult& result);

// The same bound as GenerateDigitsFast, for a caller that has decoded the
// value already and wants c significant digits, 1 <= c <= 18, of a finite
// nonzero binary32 or binary64 value `v`. On true, `out` holds exactly the
// digits and exponent GenerateDigitsExact gives in significant-digit mode.
bool RoundDigitsFast(const DecodedReal& v, int c, RoundingMode rounding, RoundedDigits& out);

}  // namespace qmr
