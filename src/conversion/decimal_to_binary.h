#pragma once
// Decimal to binary: a decimal number correctly rounded to binary32, binary64
// or binary128 in any of the five rounding directions.
//
// Example: digits "1", exponent -1 (0.1) to binary64 gives 3FB999999999999A
// in NearestEven, NearestAway and Up, and 3FB9999999999999 in TowardZero and
// Down; digits "1", exponent -400 to binary64 (far below the smallest
// subnormal) gives +0 in NearestEven, NearestAway, TowardZero and Down, and
// the smallest subnormal (0000000000000001) in Up.
#include <cstdint>
#include <string_view>

#include "conversion/decimal_to_binary_fast.h"
#include "digits/digit_request.h"
#include "numeric/real_value.h"

namespace qmr {

// value = (-1)^negative x D x 10^exponent, where D is `digits` read as a
// decimal integer ('0'..'9' only; leading and trailing zeros allowed; any
// length; empty means zero).
struct DecimalNumber {
  bool negative = false;
  std::string_view digits;
  std::int64_t exponent = 0;
};

// The value correctly rounded to `kind` in `mode` (RoundingMode from
// digits/digit_request.h: NearestEven, TowardZero, Up, Down, NearestAway).
// Overflow gives infinity or the largest finite value as the mode requires,
// underflow a (signed) zero or the smallest subnormal as the mode requires;
// a zero keeps its sign. Never allocates, never throws; any exponent.
RealValue DecimalToBinary(const DecimalNumber& number, RealKind kind, RoundingMode mode) noexcept;

// The same for (-1)^negative x significand x 10^exponent, for a reader that
// has gathered the digits into one integer as it met them (at most 38
// digits: a longer number is passed as text). Example: significand
// 12345678901234567, exponent -16 to binary64 is 1.2345678901234567. The
// encoding alone, as RealValue's bits: it comes back in registers.
// Header-inline for binary64 in its common case, the fast path's product;
// everything else out of line.
Binary128 SignificandToBinaryInGeneral(bool negative, uint128 significand, std::int64_t exponent, RealKind kind,
                                       RoundingMode mode) noexcept;

[[gnu::always_inline]] inline Binary128 DecimalToBinary(bool negative, uint128 significand, std::int64_t exponent,
                                                        RealKind kind, RoundingMode mode) noexcept {
  if (kind == RealKind::Binary64 && mode == RoundingMode::NearestEven && significand >> 64 == 0 &&
      significand != 0 &&
      static_cast<std::uint64_t>(exponent - fast_path_tables::kMinTenPower) <=
          static_cast<std::uint64_t>(fast_path_tables::kMaxTenPower - fast_path_tables::kMinTenPower)) {
    // One unsigned comparison for the table's range: the fast path's own
    // check of it then folds away.
    PackedBinary packed;
    if (DecimalToBinaryFast<FormatOf(RealKind::Binary64)>(negative, static_cast<std::uint64_t>(significand),
                                                          static_cast<std::int32_t>(exponent),
                                                          Binary128Rounding::NearestEven, packed)) [[likely]] {
      return FromBits(packed.bits);
    }
  }
  return SignificandToBinaryInGeneral(negative, significand, exponent, kind, mode);
}

}  // namespace qmr
