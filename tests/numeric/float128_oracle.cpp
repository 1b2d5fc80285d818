#include "numeric/float128_oracle.h"

#include <bit>
#include <cfenv>
#include <cmath>

// libquadmath's next-representable function; its header lives in the
// compiler's private include directory, which clang does not search.
extern "C" __float128 nextafterq(__float128 x, __float128 y) noexcept;

namespace qmr::test {

namespace {

constexpr int kAllFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

__float128 ToF(Binary128 v) { return std::bit_cast<__float128>(v); }
Binary128 FromF(__float128 v) { return std::bit_cast<Binary128>(v); }

template <class Operation>
OracleResult WithFlags(Operation op) {
  std::feclearexcept(kAllFlags);
  // volatile keeps the compiler from moving the operation across the flag
  // accesses.
  volatile __float128 result = op();
  const int flags = std::fetestexcept(kAllFlags);
  return {FromF(result), flags};
}

}  // namespace

OracleResult OracleSubtract(Binary128 a, Binary128 b) {
  volatile __float128 x = ToF(a);
  volatile __float128 y = ToF(b);
  return WithFlags([&] { return x - y; });
}

OracleResult OracleMultiplyByTen(Binary128 a) {
  volatile __float128 x = ToF(a);
  volatile __float128 ten = 10;
  return WithFlags([&] { return x * ten; });
}

OracleResult OracleDivideByTen(Binary128 a) {
  volatile __float128 x = ToF(a);
  volatile __float128 ten = 10;
  return WithFlags([&] { return x / ten; });
}

float OracleNextafterf(float x, float y) { return ::nextafterf(x, y); }
double OracleNextafter(double x, double y) { return ::nextafter(x, y); }
Binary128 OracleNextafterq(Binary128 x, Binary128 y) { return FromF(::nextafterq(ToF(x), ToF(y))); }

namespace {
bool IsNormal(__float128 v) {
  const std::uint32_t e = BiasedExponentOf(FromF(v));
  return e != 0 && e != 0x7FFF;
}
}  // namespace

Binary128 Float128Epsilon() {
  // Halve while 1 + e/2 still differs from 1.
  volatile __float128 e = 1;
  for (;;) {
    volatile __float128 sum = 1 + e / 2;
    if (!(sum > 1)) break;
    e = e / 2;
  }
  return FromF(e);
}

Binary128 Float128Huge() {
  // The largest finite power of two, times (2 - epsilon).
  volatile __float128 p = 1;
  for (;;) {
    volatile __float128 doubled = p * 2;
    if (!IsNormal(doubled)) break;
    p = doubled;
  }
  volatile __float128 h = p * (2 - ToF(Float128Epsilon()));
  return FromF(h);
}

Binary128 Float128Tiny() {
  // The smallest power of two that is still normal.
  volatile __float128 t = 1;
  for (;;) {
    volatile __float128 halved = t / 2;
    if (!IsNormal(halved)) break;
    t = halved;
  }
  return FromF(t);
}

Binary128 Float128Product(Binary128 a, Binary128 b) {
  volatile __float128 x = ToF(a);
  volatile __float128 y = ToF(b);
  return FromF(x * y);
}

}  // namespace qmr::test
