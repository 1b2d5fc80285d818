#include "digits/rough_power_of_ten.h"

namespace qmr::test {

// 10^b (b < 48) and 10^48 are exact, and 10^x is built from them by squaring
// and multiplying, a dozen roundings at most.
__float128 RoughPowerOfTen(int x) {
  auto exact = [](int k) {
    __float128 p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
  };
  const int magnitude = x < 0 ? -x : x;
  __float128 result = exact(magnitude % 48);
  __float128 base = exact(48);
  for (int a = magnitude / 48; a != 0; a >>= 1) {
    if ((a & 1) != 0) result *= base;
    if (a > 1) base *= base;
  }
  return x < 0 ? 1 / result : result;
}

}  // namespace qmr::test
