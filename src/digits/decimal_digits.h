#pragma once
// GenerateDigits: the correctly rounded decimal digits of a real value.
//
// Output convention, stated once: for DigitsReady the rounded value is
// 0.d1 d2 ... dn x 10^exponent, d1 != '0', so 10^(exponent-1) <= rounded < 10^exponent.
// Example: binary64 0.125 with 2 significant digits, NearestEven -> "12", exponent 0.
//
// At most 37 significant digits are computed; a request for more receives the
// value rounded to 37 digits followed by '0's up to the requested count.
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// The workspace must hold at least max(maxSignificant, 1) + 2 characters (one
// spare leading position for a carry, the digits, one for the fixed-point carry
// digit). The digits of the result point into it; the spare position before
// them and every position after them up to the end of the workspace read '0'.
// Pure and reentrant; never allocates.
DigitResult GenerateDigits(const DigitRequest& request, std::span<char> workspace);

}  // namespace qmr
