#pragma once
// RealValue: a real value of one of the three kinds, carried as its bit
// pattern. Rendering reads values only through their bits, never through the
// floating-point unit, so subnormals survive every processor mode.
#include <bit>
#include <cstdint>

#include "numeric/binary128.h"

namespace qmr {

enum class RealKind : std::uint8_t { Binary32, Binary64, Binary128 };

struct RealValue {
  RealKind kind = RealKind::Binary64;
  // binary32: bits.lo holds the 32-bit pattern; binary64: bits.lo the 64-bit
  // pattern; binary128: the whole encoding. Unused bits are zero.
  Binary128 bits;

  static RealValue FromFloat(float f) {
    return RealValue{RealKind::Binary32, Binary128{std::bit_cast<std::uint32_t>(f), 0}};
  }
  static RealValue FromDouble(double d) {
    return RealValue{RealKind::Binary64, Binary128{std::bit_cast<std::uint64_t>(d), 0}};
  }
  static RealValue FromBits32(std::uint32_t b) { return RealValue{RealKind::Binary32, Binary128{b, 0}}; }
  static RealValue FromBits64(std::uint64_t b) { return RealValue{RealKind::Binary64, Binary128{b, 0}}; }
  static RealValue FromBinary128(Binary128 v) { return RealValue{RealKind::Binary128, v}; }
};

// The parameters of a format, for code that handles the three kinds alike.
struct RealFormat {
  int storageBits;   // 32, 64, 128
  int fractionBits;  // stored fraction bits: 23, 52, 112
  int exponentBits;  // 8, 11, 15
  int exponentBias;  // 127, 1023, 16383
};

constexpr RealFormat FormatOf(RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: return {32, 23, 8, 127};
    case RealKind::Binary64: return {64, 52, 11, 1023};
    case RealKind::Binary128: break;
  }
  return {128, 112, 15, 16383};
}

enum class RealClass : std::uint8_t { Zero, Finite, Infinity, NaN };

// A value split into its fields: for Finite, |v| = significand * 2^exponent
// exactly, with the implicit bit included for normal numbers.
struct DecodedReal {
  RealClass cls = RealClass::Zero;
  bool negative = false;
  uint128 significand = 0;
  std::int32_t exponent = 0;
};

namespace decode_detail {

// The same split for a kind whose encoding lies in bits.lo, in 64-bit
// arithmetic: the editor decodes every value more than once, and the generic
// form's 128-bit shifts by a run-time count cost several times as much.
template <RealFormat F>
constexpr DecodedReal DecodeNarrow(std::uint64_t bits) {
  static_assert(F.storageBits <= 64);
  constexpr std::uint64_t fractionMask = (std::uint64_t{1} << F.fractionBits) - 1;
  constexpr std::uint32_t expMask = (1u << F.exponentBits) - 1;
  DecodedReal d;
  d.negative = ((bits >> (F.storageBits - 1)) & 1) != 0;
  const std::uint64_t fraction = bits & fractionMask;
  const auto biased = static_cast<std::uint32_t>((bits >> F.fractionBits) & expMask);
  if (biased == expMask) {
    d.cls = fraction == 0 ? RealClass::Infinity : RealClass::NaN;
  } else if (biased == 0) {
    d.cls = fraction == 0 ? RealClass::Zero : RealClass::Finite;
    d.significand = fraction;
    d.exponent = 1 - F.exponentBias - F.fractionBits;
  } else {
    d.cls = RealClass::Finite;
    d.significand = fraction | (std::uint64_t{1} << F.fractionBits);
    d.exponent = static_cast<std::int32_t>(biased) - F.exponentBias - F.fractionBits;
  }
  return d;
}

}  // namespace decode_detail

// Always inline: the callers use a field or two of the result, and a call
// returns all of it through memory.
[[gnu::always_inline]] constexpr DecodedReal Decode(const RealValue& v) {
  switch (v.kind) {
    case RealKind::Binary32: return decode_detail::DecodeNarrow<FormatOf(RealKind::Binary32)>(v.bits.lo);
    case RealKind::Binary64: return decode_detail::DecodeNarrow<FormatOf(RealKind::Binary64)>(v.bits.lo);
    case RealKind::Binary128: break;
  }
  const RealFormat f = FormatOf(v.kind);
  const uint128 bits = ToBits(v.bits);
  const uint128 fractionMask = (static_cast<uint128>(1) << f.fractionBits) - 1;
  const std::uint32_t expMask = (1u << f.exponentBits) - 1;
  DecodedReal d;
  d.negative = ((bits >> (f.storageBits - 1)) & 1) != 0;
  const uint128 fraction = bits & fractionMask;
  const auto biased = static_cast<std::uint32_t>((bits >> f.fractionBits) & expMask);
  if (biased == expMask) {
    d.cls = fraction == 0 ? RealClass::Infinity : RealClass::NaN;
  } else if (biased == 0) {
    d.cls = fraction == 0 ? RealClass::Zero : RealClass::Finite;
    d.significand = fraction;
    d.exponent = 1 - f.exponentBias - f.fractionBits;
  } else {
    d.cls = RealClass::Finite;
    d.significand = fraction | (static_cast<uint128>(1) << f.fractionBits);
    d.exponent = static_cast<std::int32_t>(biased) - f.exponentBias - f.fractionBits;
  }
  return d;
}

}  // namespace qmr
