#pragma once
// Values for the human form's tests: random bit patterns of every kind and
// their decimal text, printed by a second route (glibc's printf for binary32
// and binary64, the digit generator for binary128), never by the code under
// test.
#include <cstdint>
#include <random>
#include <string>

#include "numeric/real_value.h"

namespace qmr::test {

// Any bit pattern of the kind: NaNs, infinities, zeros and subnormals
// included, with the exponent field drawn apart so that the extremes come up.
RealValue RandomBits(std::mt19937_64& rng, RealKind kind);

// The value with `digits` significant digits, nearest-even, as "-1.2345e-67"
// ("inf", "-inf", "nan", "0", "-0" for the specials), plus the kind suffix
// when `suffix` is set.
std::string DecimalText(const RealValue& value, int digits, bool suffix);

// The bit pattern as the machine form writes it: 8, 16 or 32 hex digits.
std::string BitsText(const RealValue& value);

// 4, 8 or 16.
int KindBytes(RealKind kind);

}  // namespace qmr::test
