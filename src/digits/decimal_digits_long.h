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

}  // namespace qmr
