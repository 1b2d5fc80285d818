#pragma once
// The scale factor of the F edit: a finite value multiplied by 10^k, one
// factor of ten at a time, as the F edit defines it for each kind.
//
// binary32 and binary64: each step is rounded to a 53-bit significand (to
// nearest, ties to even) with an exponent range wide enough that no step can
// overflow or underflow; the result is rounded once, at the end, to the
// value's own format (gradual underflow, overflow to infinity). Example:
// binary32 -1/3 with k = 5 gives -33333.3359375.
// binary128: each step is a binary128 multiplication or division by ten.
//
// Everything is done on integers: the floating-point unit's flush-to-zero
// mode, which the run sequence turns on, cannot alter a step.
#include <cstdint>

#include "numeric/real_value.h"

namespace qmr::edit {

RealValue ScaleByPowerOfTen(const RealValue& value, std::int32_t k);

}  // namespace qmr::edit
