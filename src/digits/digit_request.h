#pragma once
// What the digit generator is asked for and what it answers, shared by the
// generator's entry point and each of its paths (decimal_digits.h states the
// output convention).
#include <cstdint>

#include "numeric/real_value.h"

namespace qmr {

// Up rounds toward +infinity and Down toward -infinity, as Binary128Rounding
// names them.
enum class RoundingMode : std::uint8_t { NearestEven, TowardZero, Up, Down, NearestAway };

struct DigitRequest {
  RealValue value;
  bool fixed = false;               // false: significant-digit mode; true: fixed-point mode
  std::int32_t maxSignificant = 1;  // significant mode: digits wanted (>= 1); fixed: most allowed
  std::int32_t fractionDigits = 0;  // fixed-point mode only: digits after the decimal point
  RoundingMode rounding = RoundingMode::NearestEven;
};

enum class DigitStatus : std::uint8_t { DigitsReady = 0, NaNText = 10, ZeroResult = 11, InfinityText = 12 };

struct DigitResult {
  DigitStatus status = DigitStatus::ZeroResult;
  bool negative = false;         // the sign bit; never set for a NaN
  std::int32_t exponent = 0;     // X; 0 for ZeroResult
  const char* digits = nullptr;  // DigitsReady: `count` digits; "NaN"/"Infinity" for the specials
  std::int32_t count = 0;        // number of characters at `digits`
};

// c significant digits of a value, rounded, as one integer: |v| rounds to
// q x 10^(exponent - c) with 10^(c-1) <= q < 10^c, so the digits are those of
// q and the decimal exponent is that of 0.d1 d2 ... dc x 10^exponent.
struct RoundedDigits {
  std::uint64_t q = 0;
  std::int32_t exponent = 0;
};

// The same for up to 37 digits, whose q may need more than 64 bits, and
// whose last `zeros` digits may be known to be zeros without being in q:
// |v| rounds to q x 10^(exponent - c + zeros), and the c digits are the
// first c of q's c - zeros digits (leading zeros included) followed by
// `zeros` zeros. A whole number's digits followed by zeros are written
// without converting the zeros. Example: 2^60 to 25 digits:
// q = 1152921504606846976, 19 digits, zeros = 6, exponent = 19.
// zeros = -1: q has c + 1 digits, the last a zero that is not one of the
// c; a writer with a place after the c digits that is written over later
// (the field's exponent, the workspace's zeros) writes all c + 1 at once.
// That saves dividing q by ten when the value's decade was guessed one
// too low.
struct LongRoundedDigits {
  uint128 q = 0;
  std::int32_t exponent = 0;
  std::int32_t zeros = 0;
};

}  // namespace qmr
