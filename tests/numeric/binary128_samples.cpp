/*
 * Draws binary128 test operands from a caller-supplied std::mt19937_64, so a seed replays the same
 * sequence. RandomOperand mixes raw bit patterns, special values, and fields from RandomExponent
 * and RandomFraction, which weight draws toward field edges. RandomSubtractOperands pairs such an
 * operand with a second placed relative to its exponent, sign and fraction. The nextafter samplers
 * shrink operands to binary32 and binary64 with Narrow and pair them through NextafterPair; Hex
 * and SameResult format and compare results.
 */
#include "numeric/binary128_samples.h"

#include <cstdio>

namespace qmr::test {

namespace {

// The low 112 bits, the fraction field of a binary128 encoding.
constexpr uint128 kFractionMask = (static_cast<uint128>(1) << 112) - 1;

uint128 Random128(Rng& rng) { return (static_cast<uint128>(rng()) << 64) | rng(); }
// Returns a value in [0, n); n must be nonzero.
std::uint32_t Below(Rng& rng, std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }
bool Coin(Rng& rng) { return (rng() & 1) != 0; }

// A fraction with structure: random, a few set bits (short significands that
// make exact ties), runs of ones (carries), or zero.
uint128 RandomFraction(Rng& rng) {
  // Cases 0 and 1 both give a fully random fraction, so it is drawn twice as often as each other
  // shape. Case 2 shifts one byte by at most 104, keeping its top bit at or below bit 111.
  switch (Below(rng, 6)) {
    case 0:
    case 1: return Random128(rng) & kFractionMask;
    case 2: return (static_cast<uint128>(rng() & 0xFF) << Below(rng, 105)) & kFractionMask;
    case 3: return kFractionMask >> Below(rng, 112);                    // ones at the bottom
    case 4: return (kFractionMask << Below(rng, 112)) & kFractionMask;  // ones at the top
    // Zero one time in four, otherwise a single set bit.
    default: return Below(rng, 4) == 0 ? 0 : static_cast<uint128>(1) << Below(rng, 112);
  }
}

// Returns a biased exponent; no case reaches 0x7FFF, so these fields are never infinity or NaN.
// For example, case 3 spans 0x3FFB to 0x4003.
std::uint32_t RandomExponent(Rng& rng) {
  switch (Below(rng, 5)) {
    case 0: return Below(rng, 0x7FFF);           // any finite
    case 1: return Below(rng, 8);                // subnormals and the lowest normals
    case 2: return 0x7FFE - Below(rng, 8);       // the top of the range
    case 3: return 0x3FFF + Below(rng, 9) - 4;   // around 1
    default: return 0x3F00 + Below(rng, 0x200);  // ordinary values
  }
}

Binary128 Special(Rng& rng) {
  const bool negative = Coin(rng);
  switch (Below(rng, 8)) {
    case 0: return MakeFields(negative, 0, 0);       // zero
    case 1: return MakeFields(negative, 0x7FFF, 0);  // infinity
    case 2:
      return MakeFields(negative, 0x7FFF, static_cast<uint128>(1) << 111 | (Random128(rng) & kFractionMask));
    // Adding 1 keeps the fraction nonzero, so the encoding is a NaN rather than infinity.
    case 3: return MakeFields(negative, 0x7FFF, 1 + (Random128(rng) & (kFractionMask >> 1)));  // signaling
    case 4: return MakeFields(negative, 0, 1);                   // smallest subnormal
    case 5: return MakeFields(negative, 0x7FFE, kFractionMask);  // largest finite
    case 6: return MakeFields(negative, 1, 0);                   // smallest normal
    default: return MakeFields(negative, 0, kFractionMask);      // largest subnormal
  }
}

}  // namespace

// Masking confines each argument to its own field; for example, biasedExponent 0x8000 packs as 0
// instead of reaching the sign bit.
Binary128 MakeFields(bool negative, std::uint32_t biasedExponent, uint128 fraction) {
  return FromBits((negative ? static_cast<uint128>(1) << 127 : 0) |
                  (static_cast<uint128>(biasedExponent & 0x7FFF) << 112) | (fraction & kFractionMask));
}

Binary128 RandomOperand(Rng& rng) {
  // One draw in ten is raw bits, one in ten a special value, and eight in ten are structured
  // fields.
  switch (Below(rng, 10)) {
    case 0: return FromBits(Random128(rng));
    case 1: return Special(rng);
    default: return MakeFields(Coin(rng), RandomExponent(rng), RandomFraction(rng));
  }
}

std::pair<Binary128, Binary128> RandomSubtractOperands(Rng& rng) {
  const Binary128 a = RandomOperand(rng);
  // An infinity or NaN has no usable exponent, so a finite one is drawn as the base for the
  // relative cases.
  const std::uint32_t ea = BiasedExponentOf(a) == 0x7FFF ? RandomExponent(rng) : BiasedExponentOf(a);
  const bool sameSign = Coin(rng);  // same signs subtract magnitudes
  const bool nb = sameSign ? SignOf(a) : !SignOf(a);
  auto near = [&](std::int32_t delta) {
    const std::int32_t e = static_cast<std::int32_t>(ea) + delta;
    // Clamps to the finite range; for example, ea = 3 with delta -110 gives 0.
    return e < 0 ? 0u : (e > 0x7FFE ? 0x7FFEu : static_cast<std::uint32_t>(e));
  };
  switch (Below(rng, 10)) {
    case 0: return {a, RandomOperand(rng)};
    case 1: return {a, MakeFields(nb, ea, RandomFraction(rng))};  // equal exponents
    case 2: {                                                     // near-cancellation
      // The offset runs from -8 to +7. A small fraction can wrap below zero, and MakeFields then
      // keeps the low 112 bits, giving a fraction near all ones.
      const uint128 fraction = FractionOf(a) + (Random128(rng) % 16) - 8;
      return {a, MakeFields(nb, near(static_cast<std::int32_t>(Below(rng, 3)) - 1), fraction)};
    }
    case 3:
      // An exponent 110 to 117 below a's puts b's bits at a's rounding and sticky positions.
      return {a, MakeFields(nb, near(-110 - static_cast<std::int32_t>(Below(rng, 8))),
                            Coin(rng) ? 0 : RandomFraction(rng))};  // ties and sticky bits
    case 4:
      return {a, MakeFields(nb, near(-static_cast<std::int32_t>(Below(rng, 120))), RandomFraction(rng))};
    case 5:
      return {MakeFields(Coin(rng), Below(rng, 4), RandomFraction(rng)),  // subnormal differences
              MakeFields(Coin(rng), Below(rng, 4), RandomFraction(rng))};
    case 6:
      // Opposite signs make the subtraction add two magnitudes near the top of the range.
      return {MakeFields(SignOf(a), 0x7FFE - Below(rng, 2), RandomFraction(rng)),  // overflow
              MakeFields(!SignOf(a), 0x7FFE - Below(rng, 3), RandomFraction(rng))};
    // Either a - a, an exact cancellation to zero, or a minus its own negation.
    case 7: return {a, Coin(rng) ? a : FromBits(ToBits(a) ^ (static_cast<uint128>(1) << 127))};
    case 8: return {a, Special(rng)};
    default: return {Special(rng), a};
  }
}

namespace {

template <class Bits>
std::pair<Bits, Bits> NextafterPair(Rng& rng, Bits x, Bits randomY) {
  constexpr Bits kSign = static_cast<Bits>(Bits{1} << (sizeof(Bits) * 8 - 1));
  switch (Below(rng, 6)) {
    case 0: return {x, x};
    case 1: return {x, static_cast<Bits>(x ^ kSign)};
    // Neighbouring encodings; the unsigned arithmetic wraps at zero and at all ones.
    case 2: return {x, static_cast<Bits>(x + 1)};
    case 3: return {x, static_cast<Bits>(x - 1)};
    default: return {x, randomY};
  }
}

// Narrows a binary128 sample to a smaller format with the same structure:
// exponent class, top fraction bits, sign.
template <class Bits, int fractionBits, int exponentBits>
Bits Narrow(Binary128 v) {
  const std::uint32_t e = BiasedExponentOf(v);
  const std::uint32_t maxE = (1u << exponentBits) - 1;
  std::uint32_t narrowE = 0;
  // Narrow keeps infinities and NaNs at the top exponent and keeps exponents below 8 unchanged.
  if (e == 0x7FFF)
    narrowE = maxE;
  else if (e < 8)
    narrowE = e;
  else if (e > 0x7FF0)
    narrowE = maxE - 1 - (0x7FFE - e);
  else
    narrowE = static_cast<std::uint32_t>((e - 8) % (maxE - 16)) + 8;
  const uint128 fraction = FractionOf(v);
  // Keep both ends of the fraction: the top bits carry the quiet bit, the
  // bottom bits the runs that make carries.
  Bits narrowFraction = static_cast<Bits>((fraction >> (112 - fractionBits)) |
                                          (fraction & ((static_cast<uint128>(1) << 4) - 1)));
  narrowFraction &= static_cast<Bits>((Bits{1} << fractionBits) - 1);
  // A NaN whose kept bits are all zero would otherwise narrow to infinity.
  if (e == 0x7FFF && fraction != 0 && narrowFraction == 0) narrowFraction = 1;  // stay a NaN
  // The sign lands at bit 31 for binary32 and bit 63 for binary64.
  return static_cast<Bits>((SignOf(v) ? Bits{1} << (exponentBits + fractionBits) : 0) |
                           (static_cast<Bits>(narrowE) << fractionBits) | narrowFraction);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> RandomNextafterOperands32(Rng& rng) {
  const auto x = Narrow<std::uint32_t, 23, 8>(RandomOperand(rng));
  return NextafterPair<std::uint32_t>(rng, x, Narrow<std::uint32_t, 23, 8>(RandomOperand(rng)));
}

std::pair<std::uint64_t, std::uint64_t> RandomNextafterOperands64(Rng& rng) {
  const auto x = Narrow<std::uint64_t, 52, 11>(RandomOperand(rng));
  return NextafterPair<std::uint64_t>(rng, x, Narrow<std::uint64_t, 52, 11>(RandomOperand(rng)));
}

std::pair<Binary128, Binary128> RandomNextafterOperands128(Rng& rng) {
  // Binary128 pairs need no narrowing and are varied on their raw 128-bit encodings.
  const auto [x, y] = NextafterPair<uint128>(rng, ToBits(RandomOperand(rng)), ToBits(RandomOperand(rng)));
  return {FromBits(x), FromBits(y)};
}

std::string Hex(Binary128 v) {
  // Four groups of eight hex digits and three spaces take 35 characters plus the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "%08X %08X %08X %08X", static_cast<unsigned>(v.hi >> 32),
                static_cast<unsigned>(v.hi), static_cast<unsigned>(v.lo >> 32), static_cast<unsigned>(v.lo));
  return text;
}

bool SameResult(Binary128 x, Binary128 y) {
  auto isNaN = [](Binary128 v) { return BiasedExponentOf(v) == 0x7FFF && FractionOf(v) != 0; };
  // Any two NaNs match whatever their sign or payload; a NaN on one side only is a mismatch.
  if (isNaN(x) || isNaN(y)) return isNaN(x) && isNaN(y);
  return x == y;
}

}  // namespace qmr::test
