// Decimal to binary against the GMP oracle: a million seeded inputs of 1 to
// 120 digits over the three kinds, each in all five modes.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/sweep.h"
#include "conversion/binary_oracle.h"
#include "conversion/decimal_to_binary.h"

namespace qmr {
namespace {

using test::kAllModes;

void SweepAgainstOracle(RealKind kind, std::uint64_t seed, std::uint64_t count) {
  test::DecimalCaseSource source(kind, seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    const test::DecimalCase c = source.Next();
    const auto expected = test::OracleEncodings(c.negative, c.digits, c.exponent, kind);
    for (std::size_t m = 0; m < kAllModes.size(); ++m) {
      const RealValue got = DecimalToBinary({c.negative, c.digits, c.exponent}, kind, kAllModes[m]);
      if (ToBits(got.bits) != expected[m]) {
        FAIL() << test::Describe(c, kind, kAllModes[m]) << " (case " << i << "): got "
               << test::Hex(ToBits(got.bits), kind) << ", expected " << test::Hex(expected[m], kind);
      }
    }
  }
}

TEST(DecimalToBinaryOracle, Binary32) { SweepAgainstOracle(RealKind::Binary32, 0x3232, test::SweepCount(300'000)); }
TEST(DecimalToBinaryOracle, Binary64) { SweepAgainstOracle(RealKind::Binary64, 0x6464, test::SweepCount(400'000)); }
TEST(DecimalToBinaryOracle, Binary128) {
  SweepAgainstOracle(RealKind::Binary128, 0x128128, test::SweepCount(300'000));
}

}  // namespace
}  // namespace qmr
