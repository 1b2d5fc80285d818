#pragma once
// The one place where decimal rounding is decided.
//
// The discarded part r (0 <= r < 1 unit of the last kept digit) is described
// by round = (r >= 1/2) and sticky = (r != 0 and r != 1/2). Together with the
// parity of the kept digits and the sign they index a 16-bit mask per mode;
// a set bit means "add one unit to the kept digits".
//   index = round + 2 * odd + 4 * sticky + 8 * negative
#include <cstdint>

#include "digits/decimal_digits.h"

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

constexpr bool RoundsUp(RoundingMode mode, bool round, bool sticky, bool odd, bool negative) {
  const unsigned index = (round ? 1u : 0u) + (odd ? 2u : 0u) + (sticky ? 4u : 0u) + (negative ? 8u : 0u);
  return ((RoundingMask(mode) >> index) & 1u) != 0;
}

}  // namespace qmr
