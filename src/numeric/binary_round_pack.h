#pragma once
// The one rounding rule for binary results of every kind. A result computed
// exactly (or with what lies below its kept bits folded into a sticky bit) is
// handed here as sign, significand and power of two, and comes back as the
// encoding of binary32, binary64 or binary128, rounded in one of five
// directions, with gradual underflow and overflow decided here. The binary128
// operations reach it through RoundPackBinary128, which also raises the IEEE
// flags this routine reports; the decimal-to-binary conversion reads the
// report and raises nothing.
//
// Header-inline: the conversion's fast paths call it with a constant format,
// and a call through memory would cost as much as their whole computation.
#include <bit>
#include <cassert>
#include <cstdint>

#include "numeric/binary128.h"
#include "numeric/real_value.h"

namespace qmr {

// The first four follow the rounding field of the x87 control word and of
// MXCSR; NearestAway (ties away from zero) has no encoding there. Up rounds
// toward +infinity and Down toward -infinity.
enum class Binary128Rounding : std::uint8_t { NearestEven, Down, Up, TowardZero, NearestAway };

struct PackedBinary {
  uint128 bits = 0;       // the encoding, sign included, in the low storageBits bits
  bool inexact = false;   // the result differs from the exact value
  bool underflow = false; // tiny after rounding, and inexact
  bool overflow = false;  // the exact value lies beyond the largest finite value after rounding
};

namespace round_pack_detail {

template <typename T>
struct Rounded {
  T value;
  bool inexact;
};

template <typename T>
constexpr int WidthOf() {
  return static_cast<int>(sizeof(T)) * 8;
}

template <typename T>
[[gnu::always_inline]] inline int BitLengthOf(T v) {
  if constexpr (sizeof(T) == 8) {
    return v == 0 ? 0 : 64 - std::countl_zero(v);
  } else {
    return BitLength(v);
  }
}

// significand / 2^shift rounded to an integer in the given direction; the
// sticky fraction lies below every bit of the significand.
template <typename T>
[[gnu::always_inline]] inline Rounded<T> ShiftRightRound(T significand, std::int64_t shift, bool sticky,
                                                         bool negative, Binary128Rounding mode) {
  constexpr int kWidth = WidthOf<T>();
  if (shift <= 0) {
    assert(!sticky);
    return {static_cast<T>(significand << -shift), false};
  }
  T kept = 0;
  bool half = false;
  bool belowHalf = sticky;
  // Bitwise rather than short-circuit operators throughout: the bits are
  // those of the data, and a branch on each would be mispredicted half the time.
  if (shift < kWidth) {
    kept = significand >> shift;
    half = ((significand >> (shift - 1)) & 1) != 0;
    belowHalf = belowHalf | ((significand & ((static_cast<T>(1) << (shift - 1)) - 1)) != 0);
  } else if (shift == kWidth) {
    half = (significand >> (kWidth - 1)) != 0;
    belowHalf = belowHalf | (static_cast<T>(significand << 1) != 0);
  } else {
    belowHalf = belowHalf | (significand != 0);
  }
  const bool inexact = half | belowHalf;
  bool up = false;
  switch (mode) {
    case Binary128Rounding::NearestEven: up = half & (belowHalf | ((kept & 1) != 0)); break;
    case Binary128Rounding::Down: up = inexact & negative; break;
    case Binary128Rounding::Up: up = inexact & !negative; break;
    case Binary128Rounding::TowardZero: break;
    case Binary128Rounding::NearestAway: up = half; break;
  }
  return {static_cast<T>(kept + (up ? 1 : 0)), inexact};
}

// Beyond the largest finite value: infinity, or the largest finite value
// when the direction points back toward zero.
template <RealFormat format>
[[gnu::always_inline]] inline uint128 OverflowMagnitude(bool negative, Binary128Rounding mode) {
  bool toInfinity = true;
  switch (mode) {
    case Binary128Rounding::NearestEven:
    case Binary128Rounding::NearestAway: break;
    case Binary128Rounding::TowardZero: toInfinity = false; break;
    case Binary128Rounding::Up: toInfinity = !negative; break;
    case Binary128Rounding::Down: toInfinity = negative; break;
  }
  constexpr uint128 infinity = ((static_cast<uint128>(1) << format.exponentBits) - 1) << format.fractionBits;
  return toInfinity ? infinity : infinity - 1;
}

}  // namespace round_pack_detail

// Rounds (-1)^negative * (significand + f) * 2^exponent to the format, where
// the fraction f is 0 when `sticky` is false and strictly between 0 and 1
// when it is true. With `sticky` set, the significand must be at least
// 2^(fractionBits + 1) so that the bit deciding a tie is one of its own bits;
// callers keep two or more bits below the ones they need, or fold what they
// drop into `sticky`. A zero significand gives a zero with the given sign.
//
// Example (binary64): significand 2^54 + 2, exponent -54, no sticky, is
// 1 + 2^-53, a tie between 1 and 1 + 2^-52: NearestEven and TowardZero give
// 1 (3FF0000000000000), NearestAway and Up give 1 + 2^-52 (3FF0000000000001).
//
// The format is a template argument, so that each kind's constants fold into
// its own copy of the rule, and so is the significand's type: a 64-bit one
// (binary32 and binary64 only) spares the 128-bit shifts. The overload after
// it takes the format at run time.
template <RealFormat format, typename T = uint128>
[[gnu::always_inline]] inline PackedBinary RoundPackBinary(bool negative, std::int32_t exponent, T significand,
                                                           bool sticky, Binary128Rounding mode) {
  static_assert(sizeof(T) == 16 || format.storageBits <= 64);
  using round_pack_detail::ShiftRightRound;
  constexpr std::int64_t bias = format.exponentBias;
  constexpr std::int64_t minNormalExponent = 1 - bias;
  constexpr std::int64_t maxFiniteExponent = bias;
  constexpr std::int64_t subnormalLsbExponent = minNormalExponent - format.fractionBits;
  constexpr T hiddenBit = static_cast<T>(1) << format.fractionBits;
  const uint128 sign = negative ? static_cast<uint128>(1) << (format.storageBits - 1) : 0;
  assert(!sticky || significand >= (hiddenBit << 1));

  PackedBinary result;
  if (significand == 0) {
    result.bits = sign;
    return result;
  }
  // Exponent of the leading bit of the exact value, and of the last bit the
  // result can hold: fractionBits below the leading bit, but never below the
  // last bit of the subnormals.
  const std::int64_t leading =
      static_cast<std::int64_t>(exponent) + round_pack_detail::BitLengthOf(significand) - 1;
  if (leading > maxFiniteExponent) {
    result.bits = sign | round_pack_detail::OverflowMagnitude<format>(negative, mode);
    result.inexact = result.overflow = true;
    return result;
  }
  std::int64_t lsb = leading - format.fractionBits;
  if (lsb < subnormalLsbExponent) lsb = subnormalLsbExponent;

  const round_pack_detail::Rounded<T> r = ShiftRightRound(significand, lsb - exponent, sticky, negative, mode);
  T q = r.value;
  if ((q >> (format.fractionBits + 1)) != 0) {  // rounding carried into a new leading bit
    q >>= 1;
    ++lsb;
  }

  T bits = q;  // subnormal or zero: biased exponent 0
  if (q >= hiddenBit) {
    const std::int64_t resultExponent = lsb + format.fractionBits;
    if (resultExponent > maxFiniteExponent) {
      result.bits = sign | round_pack_detail::OverflowMagnitude<format>(negative, mode);
      result.inexact = result.overflow = true;
      return result;
    }
    bits = (static_cast<T>(resultExponent + bias) << format.fractionBits) | (q - hiddenBit);
  }

  if (r.inexact) {
    result.inexact = true;
    // Tininess is judged after rounding, as the x86 units do: a value just
    // below the smallest normal that rounds up to it at full precision is
    // not tiny.
    bool tiny = leading < minNormalExponent;
    if (leading == minNormalExponent - 1) {
      const round_pack_detail::Rounded<T> unbounded =
          ShiftRightRound(significand, leading - format.fractionBits - exponent, sticky, negative, mode);
      if ((unbounded.value >> (format.fractionBits + 1)) != 0) tiny = false;
    }
    result.underflow = tiny;
  }
  result.bits = sign | bits;
  return result;
}

// The same rule in the form the conversion's fast path calls most: a 64-bit
// significand of at least 2^(fractionBits + 2) with a fraction below it
// (sticky set), binary32 or binary64. In NearestEven with the leading bit
// in the normal range, below the largest exponent, the general rule comes
// down to a few operations: the fraction rules out a tie, so the bit below
// the kept ones alone decides; the result is not tiny; and a carry out of
// the kept bits runs into the exponent field by itself, which is where the
// general rule would put it. Every other case takes the general rule.
template <RealFormat format>
[[gnu::always_inline]] inline PackedBinary RoundPackBinarySticky(bool negative, std::int32_t exponent,
                                                                 std::uint64_t significand, Binary128Rounding mode) {
  static_assert(format.storageBits <= 64);
  constexpr std::int32_t bias = format.exponentBias;
  constexpr std::int32_t minNormalExponent = 1 - bias;
  constexpr std::int32_t maxFiniteExponent = bias;
  assert(significand >> (format.fractionBits + 2) != 0);
  const int length = 64 - std::countl_zero(significand);
  const std::int32_t leading = exponent + length - 1;
  if (mode == Binary128Rounding::NearestEven &&
      static_cast<std::uint32_t>(leading - minNormalExponent) <
          static_cast<std::uint32_t>(maxFiniteExponent - minNormalExponent)) [[likely]] {
    const int shift = length - (format.fractionBits + 1);
    const std::uint64_t rounded = (significand >> shift) + ((significand >> (shift - 1)) & 1);
    const std::uint64_t magnitude =
        (static_cast<std::uint64_t>(leading + bias - 1) << format.fractionBits) + rounded;
    PackedBinary result;
    result.bits = (static_cast<uint128>(negative) << (format.storageBits - 1)) | magnitude;
    result.inexact = true;
    return result;
  }
  return RoundPackBinary<format, std::uint64_t>(negative, exponent, significand, true, mode);
}

inline PackedBinary RoundPackBinary(RealFormat format, bool negative, std::int32_t exponent, uint128 significand,
                                    bool sticky, Binary128Rounding mode) {
  switch (format.storageBits) {
    case 32: return RoundPackBinary<FormatOf(RealKind::Binary32)>(negative, exponent, significand, sticky, mode);
    case 64: return RoundPackBinary<FormatOf(RealKind::Binary64)>(negative, exponent, significand, sticky, mode);
    default: break;
  }
  return RoundPackBinary<FormatOf(RealKind::Binary128)>(negative, exponent, significand, sticky, mode);
}

}  // namespace qmr
