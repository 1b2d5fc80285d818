/*
 * Sets a BigInteger to m times 5^p by splitting p into p mod 128 and p / 128, then multiplying by
 * one entry from the small table and one from the large table.
 */
#include "digits/powers_of_five.h"

#include <cassert>
#include <cstdint>

namespace qmr {
namespace {
#include "digits/powers_of_five_table.inc"

// The large table needs one entry for every p / 128 up to kMaxPowerOfFive: p = 5119 gives entry
// 39, the last of 40.
static_assert(128 * kLargePowerOfFiveCount - 1 == kMaxPowerOfFive);
static_assert(kSmallPowerOfFiveCount == 128);
}  // namespace

void AssignTimesPowerOfFive(BigInteger& x, uint128 m, int p) {
  assert(p >= 0 && p <= kMaxPowerOfFive);
  x.Assign(m);
  const int small = p % 128;
  const int large = p / 128;
  // A zero part skips its multiply. Entry i's limbs run from offsets[i] to offsets[i + 1].
  if (small != 0) {
    const std::uint32_t begin = kSmallPowerOfFiveOffsets[small];
    x.Multiply(kSmallPowerOfFiveLimbs + begin, static_cast<int>(kSmallPowerOfFiveOffsets[small + 1] - begin));
  }
  if (large != 0) {
    const std::uint32_t begin = kLargePowerOfFiveOffsets[large];
    x.Multiply(kLargePowerOfFiveLimbs + begin, static_cast<int>(kLargePowerOfFiveOffsets[large + 1] - begin));
  }
}

}  // namespace qmr
