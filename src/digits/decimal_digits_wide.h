#pragma once
// A fast path for binary128 requests that keep at most 37 digits: the 113-bit
// significand times a power of ten held to 256 bits (composed from two short
// tables), with the error of that approximation carried along. It answers only
// when the error cannot change the kept digits or the rounding decision (it
// declines exact and near ties and runs of zeros or nines at the cut through
// an inexact power), and returns false otherwise; the exact path
// (decimal_digits_exact.h) then answers.
#include <span>

#include "digits/digit_request.h"

namespace qmr {

// On true, `result` is exactly what GenerateDigitsExact would return.
bool GenerateDigitsWide(const DigitRequest& request, std::span<char> workspace, DigitResult& result);

}  // namespace qmr
