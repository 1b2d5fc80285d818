#pragma once
// 10^x as the compiler's binary128, within a few units in the last place, for
// building values next to powers of ten. |x| <= 4900 keeps it finite and normal.
namespace qmr::test {

__float128 RoughPowerOfTen(int x);

}  // namespace qmr::test
