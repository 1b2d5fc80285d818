#pragma once
// The powers of ten that fit in 128 bits: 10^0 .. 10^38 (10^38 < 2^127).
#include <array>

#include "numeric/binary128.h"

namespace qmr {

inline constexpr std::array<uint128, 39> kPowersOfTen128 = [] {
  std::array<uint128, 39> powers{};
  uint128 p = 1;
  for (uint128& power : powers) {
    power = p;
    p *= 10;  // the last product is never stored
  }
  return powers;
}();

}  // namespace qmr
