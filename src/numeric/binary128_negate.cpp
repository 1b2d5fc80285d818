#include "numeric/binary128_arithmetic.h"

namespace qmr {

// Only the sign bit changes, so the operation is exact for every encoding
// (zeros and NaNs included) and needs no floating-point unit at all.
Binary128 NegateBinary128(Binary128 a) { return Binary128{a.lo, a.hi ^ (std::uint64_t{1} << 63)}; }

}  // namespace qmr
