#pragma once
// The plain arithmetic the table generators share: unsigned integers as
// little-endian 32-bit limbs, multiplied and divided by small factors only.
// Deliberately simple and slow, so that the tables do not depend on the code
// they feed; used only by the generators, never by the program.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace generator {

using Big = std::vector<std::uint32_t>;

inline void MultiplySmall(Big& x, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : x) {
    const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) x.push_back(static_cast<std::uint32_t>(carry));
}

// x /= divisor; true when the remainder was 0.
inline bool DivideSmall(Big& x, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = x.size(); i-- > 0;) {
    const std::uint64_t t = (rest << 32) | x[i];
    x[i] = static_cast<std::uint32_t>(t / divisor);
    rest = t % divisor;
  }
  while (!x.empty() && x.back() == 0) x.pop_back();
  return rest == 0;
}

inline int BitLength(const Big& x) {
  if (x.empty()) return 0;
  return static_cast<int>(32 * (x.size() - 1)) + (32 - __builtin_clz(x.back()));
}

}  // namespace generator
