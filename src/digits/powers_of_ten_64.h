#pragma once
// The powers of ten that fit in 64 bits: 10^0 .. 10^19.
#include <array>
#include <cstdint>

namespace qmr {

inline constexpr std::array<std::uint64_t, 20> kPowersOfTen64 = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 10;  // the last product wraps and is never stored
  }
  return powers;
}();

}  // namespace qmr
