/*
 * Builds NaN results, raising invalid for a signaling operand or an invalid operation.
 */
#include "numeric/binary128_nan.h"

#include "numeric/ieee_flags.h"

namespace qmr {

Binary128 PropagateNaN(Binary128 a, Binary128 b) {
  if (IsSignalingNaN(a) || IsSignalingNaN(b)) RaiseInvalid();
  return Quieted(IsNaN(a) ? a : b);
}

Binary128 InvalidOperationNaN() {
  RaiseInvalid();
  return MakeBinary128(0xFFFF800000000000, 0);
}

}  // namespace qmr
