#pragma once
// A value rounded at the d-th digit after the point, as one whole number of
// units of that place, for binary32 and binary64 and d up to 19. Both the
// significand (below 2^53) and 10^d (below 2^64) are integers, so
// |v| 10^d = m 10^d 2^e is one exact 128-bit product and a shift: there is
// no approximation to bound and nothing to decline but a size, and every
// cut and tie is seen as it is. The F field's one pass rounds through it
// (editing/fixed_field.h).
#include <cassert>
#include <cstdint>

#include "digits/digit_assembly.h"
#include "digits/digit_request.h"
#include "digits/powers_of_ten_64.h"
#include "numeric/real_value.h"

namespace qmr {

// The units RoundFixedUnits answers with stay below this; one more (a carry)
// is at most 10^18, 19 digits.
inline constexpr std::uint64_t kMostFixedUnits = 1000000000000000000ull;

// q = |v| x 10^d rounded to a whole number (0 when it rounds to zero), for a
// finite nonzero binary32 or binary64 `v` and 0 <= d <= 19; false, q
// untouched, when |v| x 10^d is kMostFixedUnits or more. On true q is
// exactly what GenerateDigitsExact gives in fixed-point mode with d
// fraction digits, read as one integer.
// Example: 2.0625 with d = 3: 2062 to nearest even, 2063 to nearest away.
inline bool RoundFixedUnits(const DecodedReal& v, int d, RoundingMode rounding, std::uint64_t& q) {
  assert(v.cls == RealClass::Finite && v.significand != 0 && (v.significand >> 53) == 0);
  assert(d >= 0 && d <= 19);
  // Below 2^53 x 2^64 = 2^117.
  const uint128 p = static_cast<uint128>(static_cast<std::uint64_t>(v.significand)) *
                    kPowersOfTen64[static_cast<std::size_t>(d)];
  uint128 kept = 0;
  digit_assembly::Discarded below;
  if (v.exponent >= 0) {
    // A whole number of units: nothing is dropped.
    if (v.exponent >= 64 || (p >> (64 - v.exponent)) != 0) return false;
    kept = p << v.exponent;
  } else if (v.exponent > -64) {
    // The commonest case, every |v| from 2^-11 on, in 64-bit words: the
    // s < 64 dropped bits are the low bits of p's low word.
    const int s = -v.exponent;
    const auto low = static_cast<std::uint64_t>(p);
    const auto high = static_cast<std::uint64_t>(p >> 64);
    if ((high >> s) != 0) return false;
    kept = (high << (64 - s)) | (low >> s);
    below = digit_assembly::FromExactFraction(static_cast<uint128>(low << (64 - s)) << 64, false);
  } else if (v.exponent > -118) {
    const int s = -v.exponent;
    kept = p >> s;
    // The s dropped bits as a fraction of one unit in 2^-128 steps: shifted
    // up, the kept bits leave the word and, s <= 117, none of the dropped do.
    below = digit_assembly::FromExactFraction(p << (128 - s), false);
  } else {
    // p 2^e < 2^117 2^-118: below half a unit, and not zero.
    below = {false, true};
  }
  if (kept >= kMostFixedUnits) return false;
  q = digit_assembly::RoundKeptUnits(rounding, v.negative, below, static_cast<std::uint64_t>(kept));
  return true;
}

}  // namespace qmr
