#pragma once
// A path for values that are whole numbers below 2^128, of any kind: their
// digits are those of one 128-bit integer, cut by one integer division, with
// no approximation to bound. The fast paths decline many of them (dropping
// only zeros, or exactly one half, through an inexact power of ten is a cut
// they cannot see); this path declines only values that are not such
// integers.
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// On true, `result` is exactly what GenerateDigitsExact would return.
bool GenerateDigitsInteger(const DigitRequest& request, std::span<char> workspace, DigitResult& result);

// c significant digits, 1 <= c <= 19, of a finite nonzero value that is a
// whole number below 2^128, rounded, as RoundDigitsFast gives them
// (decimal_digits_fast.h); false for any other value. On true, `out` is
// exactly what GenerateDigitsExact gives in significant-digit mode.
bool RoundDigitsInteger(const DecodedReal& v, int c, RoundingMode rounding, RoundedDigits& out);

// The same for 1 <= c <= 37 digits, as RoundDigitsLong gives them
// (decimal_digits_long.h), the zeros after the whole number's digits
// counted apart.
bool RoundDigitsInteger(const DecodedReal& v, int c, RoundingMode rounding, LongRoundedDigits& out);

}  // namespace qmr
