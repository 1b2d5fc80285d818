#pragma once
// Software binary128 arithmetic on the integer encoding. Hardware floating
// point is used only to raise the IEEE exception flags. Implemented in
// binary128_arithmetic.cpp and, for the subtraction, binary128_subtract.cpp.
#include "numeric/binary128.h"
#include "numeric/binary128_round_pack.h"

namespace qmr {

// a with bit 127 inverted; exact for every input, raises no flag.
Binary128 NegateBinary128(Binary128 a);

// a - b, rounded in the direction `mode`, with gradual underflow. The
// direction is an argument, not read from the processor: a caller that wants
// the one in force reads it (RoundingFromX87ControlWord of the platform's
// control word), so the result depends on the operands and `mode` alone.
// Example: (1 + 2^-112) - 2^-113 is a tie: 1 in NearestEven, 1 + 2^-112 in Up.
Binary128 SubtractBinary128(Binary128 a, Binary128 b, Binary128Rounding mode);

// a * 10 and a / 10, rounded to nearest, ties to even, with gradual underflow
// and overflow to infinity. The real-number editor scales binary128 values
// with these.
Binary128 MultiplyBinary128ByTen(Binary128 a);
Binary128 DivideBinary128ByTen(Binary128 a);

}  // namespace qmr
