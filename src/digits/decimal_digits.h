#pragma once
// GenerateDigits: the correctly rounded decimal digits of a real value.
//
// Output convention, stated once: for DigitsReady the rounded value is
// 0.d1 d2 ... dn x 10^exponent, d1 != '0', so 10^(exponent-1) <= rounded < 10^exponent.
// Example: binary64 0.125 with 2 significant digits, NearestEven -> "12", exponent 0.
//
// At most 37 significant digits are computed; a request for more receives the
// value rounded to 37 digits followed by '0's up to the requested count.
#include <cstddef>
#include <cstdint>
#include <span>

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

// The workspace must hold at least max(maxSignificant, 1) + 2 characters (one
// spare leading position for a carry, the digits, one for the fixed-point carry
// digit). The digits of the result point into it; the spare position before
// them and every position after them up to the end of the workspace read '0'.
// Pure and reentrant; never allocates.
DigitResult GenerateDigits(const DigitRequest& request, std::span<char> workspace);

}  // namespace qmr
