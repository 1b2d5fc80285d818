#pragma once
// NaN handling shared by the binary128 operations.
#include "numeric/binary128.h"

namespace qmr {

constexpr uint128 kBinary128QuietBit = static_cast<uint128>(1) << 111;

constexpr bool IsNaN(Binary128 v) {
  return BiasedExponentOf(v) == kBinary128MaxExponent && FractionOf(v) != 0;
}
constexpr bool IsSignalingNaN(Binary128 v) { return IsNaN(v) && (ToBits(v) & kBinary128QuietBit) == 0; }
constexpr Binary128 Quieted(Binary128 nan) { return FromBits(ToBits(nan) | kBinary128QuietBit); }

// The NaN result of an operation with NaN operand a or b: a's payload when a
// is a NaN, otherwise b's, made quiet. A signaling operand raises invalid.
Binary128 PropagateNaN(Binary128 a, Binary128 b);

// The NaN an invalid operation (infinity minus infinity) delivers: the x86
// default NaN, sign set, only the quiet bit in the fraction. Raises invalid.
Binary128 InvalidOperationNaN();

}  // namespace qmr
