#pragma once
// Binary128: an IEEE 754 binary128 value held as its encoding.
//
// In memory it is 16 bytes, little-endian: byte 0 is the least significant
// byte of the 128-bit encoding. Bit 127 is the sign, bits 112..126 the biased
// exponent (bias 16383), bits 0..111 the fraction. 1.0 is hi = 0x3FFF'0000'0000'0000, lo = 0.
//
// All arithmetic on it is done on the integer encoding (see
// binary128_arithmetic.h); nothing here touches the floating-point unit, so the
// processor's flush-to-zero and denormals-are-zero modes cannot alter a value.
//
// This header is the toolbox every piece of code that takes the encoding
// apart uses: the fields, the magnitude with its implicit bit, and the bit
// counts of 128-bit integers. Packing a result goes through
// RoundPackBinary128 (binary128_round_pack.h).
#include <bit>
#include <cstdint>
#include <type_traits>

namespace qmr {

using uint128 = unsigned __int128;

struct Binary128 {
  std::uint64_t lo = 0;  // encoding bits 0..63
  std::uint64_t hi = 0;  // encoding bits 64..127

  friend constexpr bool operator==(const Binary128&, const Binary128&) = default;
};

static_assert(sizeof(Binary128) == 16);
static_assert(std::is_trivially_copyable_v<Binary128>);

constexpr uint128 ToBits(Binary128 v) { return (static_cast<uint128>(v.hi) << 64) | v.lo; }
constexpr Binary128 FromBits(uint128 bits) {
  return Binary128{static_cast<std::uint64_t>(bits), static_cast<std::uint64_t>(bits >> 64)};
}
constexpr Binary128 MakeBinary128(std::uint64_t hi, std::uint64_t lo) { return Binary128{lo, hi}; }

// Field helpers on the encoding.
inline constexpr int kBinary128FractionBits = 112;
inline constexpr int kBinary128ExponentBias = 16383;
inline constexpr std::uint32_t kBinary128MaxExponent = 0x7FFF;

constexpr bool SignOf(Binary128 v) { return (v.hi >> 63) != 0; }
constexpr std::uint32_t BiasedExponentOf(Binary128 v) {
  return static_cast<std::uint32_t>((v.hi >> 48) & 0x7FFF);
}
constexpr uint128 FractionOf(Binary128 v) {
  return ToBits(v) & ((static_cast<uint128>(1) << kBinary128FractionBits) - 1);
}

// The number of significant bits of v (0 for 0) and the zeros above them.
constexpr int BitLength(uint128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  if (hi != 0) return 128 - std::countl_zero(hi);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}
constexpr int LeadingZeros(uint128 v) { return 128 - BitLength(v); }

// The magnitude of a finite encoding: |v| = significand * 2^exponent
// exactly, with the implicit bit included for normal numbers. Subnormals
// share the smallest normal's exponent, so exponents compare like
// magnitudes of the same significand length.
struct Binary128Magnitude {
  uint128 significand = 0;
  std::int32_t exponent = 0;
};

constexpr Binary128Magnitude MagnitudeOf(Binary128 v) {
  const std::uint32_t biased = BiasedExponentOf(v);
  uint128 significand = FractionOf(v);
  if (biased != 0) significand |= static_cast<uint128>(1) << kBinary128FractionBits;
  const std::int32_t effective = biased == 0 ? 1 : static_cast<std::int32_t>(biased);
  return {significand, effective - kBinary128ExponentBias - kBinary128FractionBits};
}

}  // namespace qmr
