#pragma once
// The model parameters of the integer and real kinds, as the report prints
// them. Real-valued parameters are held as bit patterns so that printing them
// never goes through the floating-point unit. Everything here is a fixed
// property of the kinds; the neighbours of 0 and 1 are computed at run time
// (next_representable.h).
//
// Integer kinds: q digits of radix 2; HUGE = 2^q - 1; RANGE = floor(log10 HUGE).
// Real kinds: x = s * 2^e * (0.f1 f2 ... fp), f1 = 1, emin <= e <= emax, so the
// model's exponent of 1 is 1 and its fraction 1/2. RANGE is the smaller of
// floor(log10 HUGE) and floor(-log10 TINY); for all three kinds TINY decides.
#include <cstdint>

#include "numeric/binary128.h"

namespace qmr {

struct IntegerModel {
  std::int32_t digits;
  std::int64_t huge;
  std::int32_t range;
};

inline constexpr IntegerModel kInt1Model{7, 127, 2};
inline constexpr IntegerModel kInt2Model{15, 32767, 4};
inline constexpr IntegerModel kInt4Model{31, 2147483647, 9};
inline constexpr IntegerModel kInt8Model{63, 9223372036854775807, 18};

template <class Bits>
struct RealModel {
  Bits one, fractionOfOne, epsilon, huge, tiny, rrspacingOfOne, spacingOfOne;
  std::int32_t digits, exponentOfOne, maxExponent, minExponent, precision, range;
};

inline constexpr RealModel<std::uint32_t> kReal4Model{0x3F800000,  // 1
                                                      0x3F000000,  // 2^-1
                                                      0x34000000,  // 2^-23
                                                      0x7F7FFFFF,  // (1 - 2^-24) * 2^128
                                                      0x00800000,  // 2^-126
                                                      0x4B000000,  // 2^23
                                                      0x34000000,  // 2^-23
                                                      24,         1, 128, -125, 6, 37};

inline constexpr RealModel<std::uint64_t> kReal8Model{0x3FF0000000000000,  // 1
                                                      0x3FE0000000000000,  // 2^-1
                                                      0x3CB0000000000000,  // 2^-52
                                                      0x7FEFFFFFFFFFFFFF,  // (1 - 2^-53) * 2^1024
                                                      0x0010000000000000,  // 2^-1022
                                                      0x4330000000000000,  // 2^52
                                                      0x3CB0000000000000,  // 2^-52
                                                      53,
                                                      1,
                                                      1024,
                                                      -1021,
                                                      15,
                                                      307};

inline constexpr RealModel<Binary128> kReal16Model{
    MakeBinary128(0x3FFF000000000000, 0x0000000000000000),  // 1
    MakeBinary128(0x3FFE000000000000, 0x0000000000000000),  // 2^-1
    MakeBinary128(0x3F8F000000000000, 0x0000000000000000),  // 2^-112
    MakeBinary128(0x7FFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF),  // (1 - 2^-113) * 2^16384
    MakeBinary128(0x0001000000000000, 0x0000000000000000),  // 2^-16382
    MakeBinary128(0x406F000000000000, 0x0000000000000000),  // 2^112
    MakeBinary128(0x3F8F000000000000, 0x0000000000000000),  // 2^-112
    113,
    1,
    16384,
    -16381,
    33,
    4931};

}  // namespace qmr
