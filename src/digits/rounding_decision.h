#pragma once
// The one place where decimal rounding is decided.
//
// The discarded part r (0 <= r < 1 unit of the last kept digit) is described
// by round = (r >= 1/2) and sticky = (r != 0 and r != 1/2). Together with the
// parity of the kept digits and the sign they index a 16-bit mask per mode;
// a set bit means "add one unit to the kept digits".
//   index = round + 2 * odd + 4 * sticky + 8 * negative
#include <cstdint>

#include "digits/digit_request.h"

namespace qmr {

constexpr std::uint16_t RoundingMask(RoundingMode mode) {
  switch (mode) {
    case RoundingMode::NearestEven: return 0xA8A8;  // above half, or half with odd kept digits
    case RoundingMode::TowardZero: return 0x0000;
    case RoundingMode::Up: return 0x00FA;           // anything discarded, value positive
    case RoundingMode::Down: return 0xFA00;         // anything discarded, value negative
    case RoundingMode::NearestAway: return 0xAAAA;  // half or more
  }
  return 0xA8A8;
}

namespace rounding_rule {

// The rule each mask encodes, written case by case; the masks are checked
// against it below, so a wrong bit cannot compile.
constexpr bool AddsOne(RoundingMode mode, bool round, bool sticky, bool odd, bool negative) {
  const bool discarded = round || sticky;
  const bool aboveHalf = round && sticky;
  const bool exactlyHalf = round && !sticky;
  switch (mode) {
    case RoundingMode::NearestEven: return aboveHalf || (exactlyHalf && odd);
    case RoundingMode::TowardZero: return false;
    case RoundingMode::Up: return discarded && !negative;
    case RoundingMode::Down: return discarded && negative;
    case RoundingMode::NearestAway: return round;
  }
  return false;
}

constexpr std::uint16_t MaskOf(RoundingMode mode) {
  std::uint16_t mask = 0;
  for (unsigned index = 0; index < 16; ++index) {
    if (AddsOne(mode, (index & 1) != 0, (index & 4) != 0, (index & 2) != 0, (index & 8) != 0)) {
      mask = static_cast<std::uint16_t>(mask | (1u << index));
    }
  }
  return mask;
}

static_assert(RoundingMask(RoundingMode::NearestEven) == MaskOf(RoundingMode::NearestEven));
static_assert(RoundingMask(RoundingMode::TowardZero) == MaskOf(RoundingMode::TowardZero));
static_assert(RoundingMask(RoundingMode::Up) == MaskOf(RoundingMode::Up));
static_assert(RoundingMask(RoundingMode::Down) == MaskOf(RoundingMode::Down));
static_assert(RoundingMask(RoundingMode::NearestAway) == MaskOf(RoundingMode::NearestAway));

}  // namespace rounding_rule

constexpr bool RoundsUp(RoundingMode mode, bool round, bool sticky, bool odd, bool negative) {
  const unsigned index = (round ? 1u : 0u) + (odd ? 2u : 0u) + (sticky ? 4u : 0u) + (negative ? 8u : 0u);
  return ((static_cast<unsigned>(RoundingMask(mode)) >> index) & 1u) != 0;
}

}  // namespace qmr
