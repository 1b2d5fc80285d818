#pragma once
// The exact decimal expansion of a real value: every digit of the binary
// value, no rounding, so that a reader sees which way a field has to round.
// Examples: binary64 0.1 is "0.1000000000000000055511151231257827021181583404541015625",
// binary32 -2^-3 is "-0.125", 2^70 is "1180591620717411303424", -0 is "-0".
// NaN and infinities give "NaN", "Infinity" and "-Infinity".
//
// Every binary fraction ends in the digit 5, so the expansion is finite: a
// value M * 2^E with E < 0 is M * 5^-E / 10^-E. The work grows with |E|
// (binary128's smallest subnormal has 16494 places); it is done in base-10^18
// arithmetic on the stack, 2^E or 5^-E by repeated squaring, so that the
// digits come out without any conversion from binary, and it shares nothing
// with the digit generator it explains.
#include <string>

#include "numeric/real_value.h"

namespace qmr::tools {

std::string ExactDecimal(const RealValue& value);

}  // namespace qmr::tools
