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

Binary128 Float128Epsilon() {
  volatile __float128 e = 1;
  for (int i = 0; i < 112; ++i) e = e / 2;
  return FromF(e);
}

Binary128 Float128Huge() {
  // (2 - 2^-112) * 2^16383, built by exact doublings.
  volatile __float128 h = 2 - ToF(Float128Epsilon());
  for (int i = 0; i < 16383; ++i) h = h * 2;
  return FromF(h);
}

Binary128 Float128Tiny() {
  volatile __float128 t = 1;
  for (int i = 0; i < 16382; ++i) t = t / 2;
  return FromF(t);
}

Binary128 Float128Product(Binary128 a, Binary128 b) {
  volatile __float128 x = ToF(a);
  volatile __float128 y = ToF(b);
  return FromF(x * y);
}

}  // namespace qmr::test
