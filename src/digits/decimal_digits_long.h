#pragma once
// A path for binary32 and binary64 requests longer than the fast path's 18
// digits, up to 37: the significand (at most 53 bits) times a power of ten
// held to 192 bits, one 64 x 192-bit multiplication, with the error of that
// approximation carried along. It declines where the error could change the
// kept digits or the rounding decision (exact and near ties and cuts through
// an inexact power); the exact path (decimal_digits_exact.h) then answers.
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// On true, `result` is exactly what GenerateDigitsExact would return.
bool GenerateDigitsLong(const DigitRequest& request, std::span<char> workspace, DigitResult& result);

// The same bound for a caller that has decoded the value already and wants
// c significant digits, 1 <= c <= 37, of a finite nonzero binary32 or
// binary64 value `v`, rounded as one integer. On true, `out` holds exactly
// the digits and exponent GenerateDigitsExact gives in significant-digit mode.
bool RoundDigitsLong(const DecodedReal& v, int c, RoundingMode rounding, LongRoundedDigits& out);

}  // namespace qmr
