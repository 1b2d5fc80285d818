#pragma once
// Second opinions for the numeric tests, computed by the compiler's
// __float128 arithmetic, glibc and libquadmath in a translation unit of their
// own, so nothing of the code under test and nothing of the oracle can be
// folded together. Each function reports the IEEE flags the oracle raised.
#include <cstdint>

#include "numeric/binary128.h"

namespace qmr::test {

struct OracleResult {
  Binary128 value;
  int flags;  // FE_* bits raised by the operation alone
};

OracleResult OracleSubtract(Binary128 a, Binary128 b);
OracleResult OracleMultiplyByTen(Binary128 a);
OracleResult OracleDivideByTen(Binary128 a);

float OracleNextafterf(float x, float y);
double OracleNextafter(double x, double y);
Binary128 OracleNextafterq(Binary128 x, Binary128 y);

// Limits of binary128 built by __float128 arithmetic from 1, for the model
// constant checks.
Binary128 Float128Epsilon();  // the step from 1 to the next value up
Binary128 Float128Huge();     // the largest finite value
Binary128 Float128Tiny();     // the smallest normal value
Binary128 Float128Product(Binary128 a, Binary128 b);

}  // namespace qmr::test
