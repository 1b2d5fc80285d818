#include "numeric/binary128_round_pack.h"

#include <cassert>
#include <cstdint>

#include "numeric/ieee_flags.h"

namespace qmr {

namespace {

constexpr std::int64_t kMinNormalExponent = 1 - kBinary128ExponentBias;                      // -16382
constexpr std::int64_t kMaxFiniteExponent = kBinary128ExponentBias;                          // 16383
constexpr std::int64_t kSubnormalLsbExponent = kMinNormalExponent - kBinary128FractionBits;  // -16494
constexpr uint128 kHiddenBit = static_cast<uint128>(1) << kBinary128FractionBits;
constexpr uint128 kSignBit = static_cast<uint128>(1) << 127;
constexpr uint128 kInfinityBits = static_cast<uint128>(kBinary128MaxExponent) << kBinary128FractionBits;
constexpr uint128 kLargestFiniteBits = kInfinityBits - 1;

struct Rounded {
  uint128 value;
  bool inexact;
};

// significand / 2^shift rounded to an integer in the given direction; the
// sticky fraction lies below every bit of the significand.
Rounded ShiftRightRound(uint128 significand, std::int64_t shift, bool sticky, bool negative,
                        Binary128Rounding mode) {
  if (shift <= 0) {
    assert(!sticky);
    return {significand << -shift, false};
  }
  uint128 kept = 0;
  bool half = false;
  bool belowHalf = sticky;
  if (shift < 128) {
    kept = significand >> shift;
    half = ((significand >> (shift - 1)) & 1) != 0;
    belowHalf = belowHalf || (significand & ((static_cast<uint128>(1) << (shift - 1)) - 1)) != 0;
  } else if (shift == 128) {
    half = (significand >> 127) != 0;
    belowHalf = belowHalf || (significand << 1) != 0;
  } else {
    belowHalf = belowHalf || significand != 0;
  }
  const bool inexact = half || belowHalf;
  bool up = false;
  switch (mode) {
    case Binary128Rounding::NearestEven: up = half && (belowHalf || (kept & 1) != 0); break;
    case Binary128Rounding::Down: up = inexact && negative; break;
    case Binary128Rounding::Up: up = inexact && !negative; break;
    case Binary128Rounding::TowardZero: break;
  }
  return {kept + (up ? 1 : 0), inexact};
}

uint128 OverflowResult(bool negative, Binary128Rounding mode) {
  bool toInfinity = true;
  switch (mode) {
    case Binary128Rounding::NearestEven: break;
    case Binary128Rounding::TowardZero: toInfinity = false; break;
    case Binary128Rounding::Up: toInfinity = !negative; break;
    case Binary128Rounding::Down: toInfinity = negative; break;
  }
  return (negative ? kSignBit : 0) | (toInfinity ? kInfinityBits : kLargestFiniteBits);
}

}  // namespace

Binary128Rounding RoundingFromX87ControlWord(std::uint16_t controlWord) {
  return static_cast<Binary128Rounding>((controlWord >> 10) & 3);
}

Binary128 RoundPackBinary128(bool negative, std::int32_t exponent, uint128 significand, bool sticky,
                             Binary128Rounding mode) {
  assert(!sticky || significand >= (kHiddenBit << 1));
  const uint128 sign = negative ? kSignBit : 0;
  if (significand == 0) return FromBits(sign);

  // Exponent of the leading bit of the exact value, and of the last bit the
  // result can hold: 112 below the leading bit, but never below the last bit
  // of the subnormals.
  const std::int64_t leading = static_cast<std::int64_t>(exponent) + BitLength(significand) - 1;
  if (leading > kMaxFiniteExponent) {
    RaiseOverflow();
    return FromBits(OverflowResult(negative, mode));
  }
  std::int64_t lsb = leading - kBinary128FractionBits;
  if (lsb < kSubnormalLsbExponent) lsb = kSubnormalLsbExponent;

  const Rounded r = ShiftRightRound(significand, lsb - exponent, sticky, negative, mode);
  uint128 q = r.value;
  if ((q >> (kBinary128FractionBits + 1)) != 0) {  // rounding carried into a new leading bit
    q >>= 1;
    ++lsb;
  }

  uint128 bits = 0;
  if (q >= kHiddenBit) {
    const std::int64_t resultExponent = lsb + kBinary128FractionBits;
    if (resultExponent > kMaxFiniteExponent) {
      RaiseOverflow();
      return FromBits(OverflowResult(negative, mode));
    }
    bits = (static_cast<uint128>(resultExponent + kBinary128ExponentBias) << kBinary128FractionBits) |
           (q - kHiddenBit);
  } else {
    bits = q;  // subnormal or zero: biased exponent 0
  }

  if (r.inexact) {
    // Tininess is judged after rounding, as the x86 units do: a value just
    // below the smallest normal that rounds up to it at full precision is
    // not tiny.
    bool tiny = leading < kMinNormalExponent;
    if (leading == kMinNormalExponent - 1) {
      const Rounded unbounded =
          ShiftRightRound(significand, leading - kBinary128FractionBits - exponent, sticky, negative, mode);
      if ((unbounded.value >> (kBinary128FractionBits + 1)) != 0) tiny = false;
    }
    if (tiny) {
      RaiseUnderflow();
    } else {
      RaiseInexact();
    }
  }
  return FromBits(sign | bits);
}

}  // namespace qmr
