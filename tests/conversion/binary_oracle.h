#pragma once
// A second, deliberately plain computation of decimal to binary, for checking
// the product's conversion: the value as an exact fraction of GMP integers,
// its binade found by comparison, the floor of its quotient by the binade's
// unit and the remainder against half a unit, rounded by the textbook rule
// of each mode. Nothing shared with the product beyond the kinds and modes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "digits/digit_request.h"
#include "numeric/real_value.h"

namespace qmr::test {

inline constexpr std::array<RoundingMode, 5> kAllModes = {RoundingMode::NearestEven, RoundingMode::TowardZero,
                                                          RoundingMode::Up, RoundingMode::Down,
                                                          RoundingMode::NearestAway};

// The encodings (in the low storage bits) of (-1)^negative x digits x
// 10^exponent correctly rounded to `kind`, in the order of kAllModes.
std::array<uint128, 5> OracleEncodings(bool negative, std::string_view digits, std::int64_t exponent,
                                       RealKind kind);

// One input of a sweep: the family it was built by, for the failure message.
struct DecimalCase {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
  const char* family = "";
};

// Seeded inputs of 1 to 120 significant digits for `kind`, cycling through
// the families: random digits over the whole range and beyond it, halfway
// points between neighbouring values (exact when they have 120 digits or
// fewer, cut just below or pushed just above), representable values
// themselves, subnormals, and the edges of overflow and underflow.
class DecimalCaseSource {
 public:
  DecimalCaseSource(RealKind kind, std::uint64_t seed);
  DecimalCase Next();

 private:
  RealKind kind_;
  std::uint64_t state_;
  std::uint64_t count_ = 0;
  std::uint64_t Random();
};

std::string Describe(const DecimalCase& c, RealKind kind, RoundingMode mode);
std::string Hex(uint128 bits, RealKind kind);

}  // namespace qmr::test
