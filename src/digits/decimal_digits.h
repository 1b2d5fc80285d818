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

// c significant digits, 1 <= c <= 37, of a finite nonzero binary32 or
// binary64 value `v`, rounded as one integer (digit_request.h) by the paths
// that need no big integers: for a caller that has decoded the value and
// asks for more digits than the fast path gives (the long ES field). False
// where only the exact path can decide; on true, `out` is exactly what
// GenerateDigitsExact gives in significant-digit mode.
// Example: 2^-53 to 37 digits, NearestEven: q = 1110223024625156540423631668090820312,
// zeros = 0, exponent = -15.
bool RoundLongDigits(const DecodedReal& v, int c, RoundingMode rounding, LongRoundedDigits& out);

}  // namespace qmr
