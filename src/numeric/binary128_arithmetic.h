#pragma once
// Software binary128 arithmetic on the integer encoding. Hardware floating
// point is used only to raise the IEEE exception flags. Implemented in
// binary128_arithmetic.cpp and, for the subtraction, binary128_subtract.cpp.
#include "numeric/binary128.h"

namespace qmr {

// a with bit 127 inverted; exact for every input, raises no flag.
Binary128 NegateBinary128(Binary128 a);

// a - b, rounded by the direction held in the x87 control word (round to
// nearest, ties to even, as the run time leaves it), with gradual underflow.
Binary128 SubtractBinary128(Binary128 a, Binary128 b);

// a * 10 and a / 10, rounded to nearest, ties to even, with gradual underflow
// and overflow to infinity. The real-number editor scales binary128 values
// with these.
Binary128 MultiplyBinary128ByTen(Binary128 a);
Binary128 DivideBinary128ByTen(Binary128 a);

}  // namespace qmr
