// A second opinion: glibc's strtof, strtod and strtof128 under each of the
// four IEEE rounding directions that fesetround sets, on the oracle sweep's
// inputs written as text. NearestAway has no C library counterpart.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/sweep.h"
#include "conversion/binary_oracle.h"
#include "conversion/decimal_to_binary.h"

namespace qmr {
namespace {

// Pairs a <cfenv> rounding macro with the RoundingMode it is compared against; the sweep converts
// each input once under each pair.
struct Direction {
  int environment;
  RoundingMode mode;
};
// Four pairs only: fesetround has no direction for NearestAway, so that mode is never checked
// here.
constexpr Direction kDirections[] = {{FE_TONEAREST, RoundingMode::NearestEven},
                                     {FE_TOWARDZERO, RoundingMode::TowardZero},
                                     {FE_UPWARD, RoundingMode::Up},
                                     {FE_DOWNWARD, RoundingMode::Down}};

// Scoped guard: the constructor saves the current direction before setting the new one, and the
// destructor restores it. Copying is deleted so the saved direction is restored only once.
class RoundingDirection {
 public:
  explicit RoundingDirection(int direction) : saved_(std::fegetround()) { std::fesetround(direction); }
  ~RoundingDirection() { std::fesetround(saved_); }
  RoundingDirection(const RoundingDirection&) = delete;
  RoundingDirection& operator=(const RoundingDirection&) = delete;

 private:
  int saved_;
};

// Parses the text in whatever direction is current and returns the raw bits through memcpy,
// zero-extended into uint128. Binary128 leaves the switch through its break and reaches the
// strtof128 call.
uint128 LibcEncoding(const std::string& text, RealKind kind) {
  switch (kind) {
    case RealKind::Binary32: {
      const float f = std::strtof(text.c_str(), nullptr);
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      return bits;
    }
    case RealKind::Binary64: {
      const double d = std::strtod(text.c_str(), nullptr);
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return bits;
    }
    case RealKind::Binary128: break;
  }
  const __float128 q = strtof128(text.c_str(), nullptr);
  uint128 bits;
  std::memcpy(&bits, &q, sizeof bits);
  return bits;
}

void SweepAgainstLibc(RealKind kind, std::uint64_t seed, std::uint64_t count) {
  test::DecimalCaseSource source(kind, seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    const test::DecimalCase c = source.Next();
    // Builds the text libc parses, e.g. negative, digits "125", exponent -2 gives "-125e-2".
    const std::string text = (c.negative ? "-" : "") + c.digits + "e" + std::to_string(c.exponent);
    for (const Direction& direction : kDirections) {
      uint128 expected = 0;
      {
        // The block closes before DecimalToBinary runs, so only the libc parse sees the changed
        // direction and the sweep goes on in the saved one.
        const RoundingDirection scoped(direction.environment);
        expected = LibcEncoding(text, kind);
      }
      const RealValue got = DecimalToBinary({c.negative, c.digits, c.exponent}, kind, direction.mode);
      // Compares hex text so a failure prints both encodings; ASSERT stops the sweep at the first
      // mismatch.
      ASSERT_EQ(test::Hex(ToBits(got.bits), kind), test::Hex(expected, kind))
          << test::Describe(c, kind, direction.mode) << " (case " << i << ")";
    }
  }
}

TEST(DecimalToBinaryLibc, Strtof) { SweepAgainstLibc(RealKind::Binary32, 0xC32, test::SweepCount(30'000)); }
TEST(DecimalToBinaryLibc, Strtod) { SweepAgainstLibc(RealKind::Binary64, 0xC64, test::SweepCount(30'000)); }
TEST(DecimalToBinaryLibc, Strtof128) { SweepAgainstLibc(RealKind::Binary128, 0xC128, test::SweepCount(30'000)); }

}  // namespace
}  // namespace qmr
