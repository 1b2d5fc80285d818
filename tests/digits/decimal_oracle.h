#pragma once
// A second, deliberately plain computation of correctly rounded decimal digits,
// for checking the product's generator. It writes out the value's complete
// decimal expansion (every binary value has a finite one) with schoolbook
// arithmetic in base 10^9, then rounds that digit string by the textbook rule
// of each mode. No tables, no shared code with the product beyond the request
// and result types.
#include <cstdint>
#include <string>

#include "digits/decimal_digits.h"

namespace qmr::test {

// The complete decimal expansion of a finite nonzero value: |v| = 0.digits x 10^exponent,
// digits without leading or trailing zeros.
struct DecimalExpansion {
  bool negative = false;
  std::string digits;
  std::int32_t exponent = 0;
};

// Finite nonzero values only.
DecimalExpansion ExpandExactly(const RealValue& value);

struct OracleAnswer {
  DigitStatus status = DigitStatus::ZeroResult;
  bool negative = false;
  std::int32_t exponent = 0;
  std::string digits;  // empty for ZeroResult
  friend bool operator==(const OracleAnswer&, const OracleAnswer&) = default;
};

// The answer to `request` (whose value is `expansion`), by hand.
OracleAnswer RoundByHand(const DecimalExpansion& expansion, const DigitRequest& request);

// Both steps, with NaN, infinities and zeros handled too.
OracleAnswer OracleDigits(const DigitRequest& request);

std::string Describe(const DigitRequest& request);

}  // namespace qmr::test
