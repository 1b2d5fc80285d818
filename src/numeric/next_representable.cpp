#include "numeric/next_representable.h"

#include <bit>
#include <cerrno>
#include <cstdint>

#include "numeric/ieee_flags.h"

namespace qmr {

static_assert(ERANGE == 34, "the range error is reported as error number 34");

namespace {

enum class Range : std::uint8_t { InRange, Overflow, Underflow };

template <class Bits>
struct Step {
  Bits bits;
  Range range;
};

// The step on an IEEE encoding held in Bits, with `fractionBits` stored
// fraction bits; the sign is the top bit.
template <class Bits, int fractionBits>
Step<Bits> NextRepresentableBits(Bits x, Bits y) {
  constexpr int kWidth = static_cast<int>(sizeof(Bits) * 8);
  constexpr Bits kSignBit = static_cast<Bits>(Bits{1} << (kWidth - 1));
  constexpr Bits kMagnitudeMask = static_cast<Bits>(~kSignBit);
  constexpr Bits kSmallestNormal = static_cast<Bits>(Bits{1} << fractionBits);
  constexpr Bits kInfinity = static_cast<Bits>(kMagnitudeMask & ~(kSmallestNormal - 1));
  constexpr Bits kQuietBit = static_cast<Bits>(Bits{1} << (fractionBits - 1));

  const Bits magnitudeX = x & kMagnitudeMask;
  const Bits magnitudeY = y & kMagnitudeMask;
  if (magnitudeX > kInfinity) return {static_cast<Bits>(x | kQuietBit), Range::InRange};
  if (magnitudeY > kInfinity) return {static_cast<Bits>(y | kQuietBit), Range::InRange};
  if (x == y || (magnitudeX == 0 && magnitudeY == 0)) return {y, Range::InRange};
  if (magnitudeX == 0) return {static_cast<Bits>((y & kSignBit) | 1), Range::Underflow};

  // x is not zero and differs from y, so the magnitude moves by one without
  // touching the sign: up toward y only when y lies further out on x's side.
  const bool towardZero = ((x ^ y) & kSignBit) != 0 || magnitudeX > magnitudeY;
  const Bits stepped = towardZero ? static_cast<Bits>(x - 1) : static_cast<Bits>(x + 1);
  const Bits magnitude = stepped & kMagnitudeMask;
  if (magnitude == kInfinity) return {stepped, Range::Overflow};
  if (magnitude < kSmallestNormal) return {stepped, Range::Underflow};
  return {stepped, Range::InRange};
}

// A range case is recorded as the C mathematical functions record a range
// error (errno = ERANGE, C's MATH_ERRNO reporting) besides the IEEE flags, so
// that code which checks errno after a step, as it would after the
// library's nextafter, finds the condition there; the value is never changed
// by it and nothing in this program reads it back. binary128 keeps the range
// error for a result that left the finite range; its underflow is signalled
// by the flags alone.
void Signal(Range range, bool rangeErrorOnUnderflow) {
  switch (range) {
    case Range::InRange: break;
    case Range::Overflow:
      RaiseOverflow();
      errno = ERANGE;
      break;
    case Range::Underflow:
      RaiseUnderflow();
      if (rangeErrorOnUnderflow) errno = ERANGE;
      break;
  }
}

}  // namespace

float NextRepresentable32(float x, float y) {
  const auto step = NextRepresentableBits<std::uint32_t, 23>(std::bit_cast<std::uint32_t>(x),
                                                             std::bit_cast<std::uint32_t>(y));
  Signal(step.range, true);
  return std::bit_cast<float>(step.bits);
}

double NextRepresentable64(double x, double y) {
  const auto step = NextRepresentableBits<std::uint64_t, 52>(std::bit_cast<std::uint64_t>(x),
                                                             std::bit_cast<std::uint64_t>(y));
  Signal(step.range, true);
  return std::bit_cast<double>(step.bits);
}

Binary128 NextRepresentable128(Binary128 x, Binary128 y) {
  const auto step = NextRepresentableBits<uint128, kBinary128FractionBits>(ToBits(x), ToBits(y));
  Signal(step.range, false);
  return FromBits(step.bits);
}

float Nearest32(float x, float s) {
  const std::uint32_t direction = 0x7F800000u | (std::bit_cast<std::uint32_t>(s) & 0x80000000u);
  return NextRepresentable32(x, std::bit_cast<float>(direction));
}

double Nearest64(double x, double s) {
  const std::uint64_t direction =
      0x7FF0000000000000u | (std::bit_cast<std::uint64_t>(s) & 0x8000000000000000u);
  return NextRepresentable64(x, std::bit_cast<double>(direction));
}

Binary128 Nearest128(Binary128 x, Binary128 s) {
  const std::uint64_t direction = 0x7FFF000000000000u | (s.hi & 0x8000000000000000u);
  return NextRepresentable128(x, MakeBinary128(direction, 0));
}

}  // namespace qmr
