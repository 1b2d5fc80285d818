// The cut of a 128-bit column sum into a base-10^18 limb and its carry,
// against the compiler's own 128-bit division: the ends of the range, sums
// on either side of multiples of 10^18 (where the reciprocal's estimate is
// corrected), and seeded sums of every length.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/sweep.h"
#include "tools/limb_split.h"

namespace qmr::tools {
namespace {

constexpr uint128 kBase = kLimbBase;

TEST(SplitLimb, AgreesWithDivision) {
  const uint128 top = ~uint128{0};
  std::vector<uint128> sums = {0,
                               1,
                               kBase - 1,
                               kBase,
                               kBase * kBase - 1,
                               kBase * kBase,
                               top,
                               top - 1,
                               top / kBase * kBase,
                               top / kBase * kBase - 1,
                               uint128{1} << 64,
                               (uint128{1} << 64) - 1,
                               (kBase << 64) - 1,
                               kBase << 64};
  std::mt19937_64 rng(0x5B117);
  const std::uint64_t count = test::SweepCount(200000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const uint128 random = ((uint128{rng()} << 64) | rng()) >> (rng() % 128);
    sums.push_back(random);
    // A multiple of 10^18 and its neighbours.
    const uint128 multiple = random / kBase * kBase;
    sums.push_back(multiple);
    if (multiple != 0) sums.push_back(multiple - 1);
    if (multiple + kBase - 1 > multiple) sums.push_back(multiple + kBase - 1);
  }
  for (const uint128 u : sums) {
    const LimbSplit s = SplitLimb(u);
    ASSERT_TRUE(s.quotient == u / kBase && s.remainder == u % kBase)
        << std::hex << static_cast<std::uint64_t>(u >> 64) << " " << static_cast<std::uint64_t>(u);
  }
}

}  // namespace
}  // namespace qmr::tools
