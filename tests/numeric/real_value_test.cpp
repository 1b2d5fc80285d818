// Decode against the C library's own view of the same value: the class, the
// sign, and significand * 2^exponent equal to |x| exactly, with the implicit
// bit present exactly for normal numbers.
#include "numeric/real_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace qmr {
namespace {

template <typename T, typename Bits>
void ExpectDecodeAgrees(Bits bits) {
  const T x = std::bit_cast<T>(bits);
  const RealValue v = sizeof(T) == 4 ? RealValue::FromBits32(static_cast<std::uint32_t>(bits))
                                     : RealValue::FromBits64(static_cast<std::uint64_t>(bits));
  const DecodedReal d = Decode(v);
  SCOPED_TRACE(testing::Message() << std::hex << static_cast<std::uint64_t>(bits));
  EXPECT_EQ(d.negative, std::signbit(x));
  switch (std::fpclassify(x)) {
    case FP_NAN: EXPECT_EQ(d.cls, RealClass::NaN); return;
    case FP_INFINITE: EXPECT_EQ(d.cls, RealClass::Infinity); return;
    case FP_ZERO: EXPECT_EQ(d.cls, RealClass::Zero); return;
    default: break;
  }
  ASSERT_EQ(d.cls, RealClass::Finite);
  constexpr int kDigits = std::numeric_limits<T>::digits;  // 24, 53
  ASSERT_LT(d.significand, static_cast<uint128>(1) << kDigits);
  const bool implicit = (d.significand >> (kDigits - 1)) != 0;
  EXPECT_EQ(implicit, std::fpclassify(x) == FP_NORMAL);
  if (!implicit) {
    EXPECT_EQ(d.exponent, std::numeric_limits<T>::min_exponent - kDigits);
  }
  EXPECT_EQ(std::ldexp(static_cast<T>(d.significand), d.exponent), std::fabs(x));
}

template <typename T, typename Bits>
void SweepDecode(std::uint64_t seed) {
  constexpr int kStorage = 8 * sizeof(Bits);
  constexpr int kFraction = std::numeric_limits<T>::digits - 1;
  const Bits top = Bits{1} << (kStorage - 1);
  const Bits expAll = static_cast<Bits>(~Bits{0} >> 1) & static_cast<Bits>(~((Bits{1} << kFraction) - 1));
  const Bits fractionAll = (Bits{1} << kFraction) - 1;
  // Zeros, the smallest and largest subnormals, the smallest normal, the
  // largest finite, infinities and NaNs, each with both signs.
  const std::vector<Bits> edges = {0,          1,      fractionAll, fractionAll + 1,
                                   expAll - 1, expAll, expAll + 1,  expAll | fractionAll};
  for (Bits e : edges) {
    ExpectDecodeAgrees<T>(e);
    ExpectDecodeAgrees<T>(static_cast<Bits>(e | top));
  }
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 200000; ++i) ExpectDecodeAgrees<T>(static_cast<Bits>(rng()));
}

TEST(Decode, AgreesWithTheLibraryOnBinary32) { SweepDecode<float, std::uint32_t>(2212); }
TEST(Decode, AgreesWithTheLibraryOnBinary64) { SweepDecode<double, std::uint64_t>(2213); }

}  // namespace
}  // namespace qmr
