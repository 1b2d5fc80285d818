#pragma once
// Where binary128 results are rounded and encoded. Every binary128 operation
// computes its exact result (or enough of it) as an integer significand and a
// power of two and hands it here, so rounding, gradual underflow, overflow and
// the IEEE flags are decided in one routine for every operation and every
// rounding direction; the rule itself is RoundPackBinary
// (binary_round_pack.h), which every kind's results share.
#include <cstdint>

#include "numeric/binary128.h"
#include "numeric/binary_round_pack.h"

namespace qmr {

// The rounding direction held in bits 10-11 of an x87 control word.
Binary128Rounding RoundingFromX87ControlWord(std::uint16_t controlWord);

// Rounds (-1)^negative * (significand + f) * 2^exponent to binary128, where
// the fraction f is 0 when `sticky` is false and strictly between 0 and 1
// when it is true. With `sticky` set, the significand must be at least 2^113
// so that the bit deciding a tie is one of its own bits; callers keep two or
// more bits below the 113 they need, or fold what they drop into `sticky`.
//
// Tiny results are delivered as subnormals (gradual underflow), whatever the
// processor's flush-to-zero mode. A zero significand gives a zero with the
// given sign. Inexact, underflow (tiny after rounding, and inexact) and
// overflow are raised as IEEE flags; overflow gives an infinity or the
// largest finite value, as the direction says.
//
// Example: significand 3, exponent -1, no sticky: 1.5 exactly (3FFF8000...).
// Significand 2^114 + 2, exponent -114, no sticky: 1 + 2^-113, a tie between
// 1 and 1 + 2^-112, gives 1 in NearestEven and 1 + 2^-112 in Up.
Binary128 RoundPackBinary128(bool negative, std::int32_t exponent, uint128 significand, bool sticky,
                             Binary128Rounding mode);

}  // namespace qmr
