#pragma once
// The exact digit generator: big-integer scaling for every value and request.
// It is the reference that any faster path must agree with, and tests call it
// directly. Same contract as GenerateDigits (decimal_digits.h).
#include <span>

#include "digits/digit_request.h"

namespace qmr {

DigitResult GenerateDigitsExact(const DigitRequest& request, std::span<char> workspace);

}  // namespace qmr
