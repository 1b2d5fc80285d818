#pragma once
// The fast path of decimal to binary for binary32 and binary64: a decimal
// significand below 2^64 (up to 19 digits) times a power of ten from the
// 128-bit table, by one 64 x 128-bit product. It answers only when it can
// prove the answer in the requested direction, and declines otherwise (the
// caller then takes the exact path).
#include <cstdint>

#include "numeric/binary_round_pack.h"
#include "numeric/real_value.h"

namespace qmr {

// (-1)^negative x w x 10^q, w >= 1, rounded to `format` (binary32 or
// binary64) in `mode`; false when declined (q outside the table, or the
// product too close to a point where the rounding changes).
bool DecimalToBinaryFast(bool negative, std::uint64_t w, std::int32_t q, RealFormat format, Binary128Rounding mode,
                         PackedBinary& result);

}  // namespace qmr
