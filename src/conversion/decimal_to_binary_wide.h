#pragma once
// The wide path of decimal to binary: a decimal significand below 2^128 (up
// to 38 digits) times a power of ten from the 256-bit tables, by one
// 192 x 256-bit product, for any kind (binary128 above all; binary32 and
// binary64 when the 128-bit table does not reach the power or the digits do
// not fit 64 bits). Like the fast path it answers only what it can prove.
#include <cstdint>

#include "numeric/binary_round_pack.h"
#include "numeric/real_value.h"

namespace qmr {

// (-1)^negative x w x 10^q, w >= 1, rounded to `format` in `mode`; false
// when declined.
bool DecimalToBinaryWide(bool negative, uint128 w, std::int32_t q, RealFormat format, Binary128Rounding mode,
                         PackedBinary& result);

}  // namespace qmr
