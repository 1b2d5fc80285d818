#pragma once
// The exact path of decimal to binary: the value scaled by a power of two to
// an integer quotient of 127 or 128 bits and a sticky remainder, by exact
// big-integer arithmetic, then rounded by the one rounding routine. Always
// answers; any TrimmedDecimal within the bounds it states.
#include <cstdint>

#include "conversion/trimmed_decimal.h"
#include "numeric/binary_round_pack.h"
#include "numeric/real_value.h"

namespace qmr {

// |value| = (significand + f) x 2^exponent, f = 0 when sticky is false and
// 0 < f < 1 when it is true; with sticky set, significand >= 2^126.
struct ScaledBinary {
  uint128 significand = 0;
  std::int32_t exponent = 0;
  bool sticky = false;
};

// decimal.leadingPower must lie in [kTinyLeadingPower, kOverflowLeadingPower)
// and decimal.digits hold 1 to kMaxSignificantDigits digits.
ScaledBinary ScaleDecimalExactly(const TrimmedDecimal& decimal);

PackedBinary DecimalToBinaryExact(const TrimmedDecimal& decimal, RealFormat format, Binary128Rounding mode);

}  // namespace qmr
