#include "digits/decimal_digits.h"

#include <algorithm>
#include <cstdint>

#include "digits/decimal_digits_exact.h"
#include "digits/decimal_digits_fast.h"
#include "digits/decimal_digits_integer.h"
#include "digits/decimal_digits_long.h"
#include "digits/decimal_digits_wide.h"
#include "digits/digit_assembly.h"

namespace qmr {

bool RoundLongDigits(const DecodedReal& v, int c, RoundingMode rounding, LongRoundedDigits& out) {
  // From 2^p on a value is a whole number, and up to 2^(p+64) (p <= 53) one
  // below 2^128: its digits come from the integer itself, the zeros after
  // them counted, not converted. The others, and whole numbers with
  // fraction bits in their encoding, are the long path's, and what it
  // declines the whole-number path's.
  if (v.exponent >= 0 && v.exponent <= 64 && RoundDigitsInteger(v, c, rounding, out)) return true;
  return RoundDigitsLong(v, c, rounding, out) || RoundDigitsInteger(v, c, rounding, out);
}

// Every return names `result`, so it is built in the caller's place: copying
// it out of a local reloads at once what the paths have just stored field by
// field, and that load waits for the stores.
DigitResult GenerateDigits(const DigitRequest& request, std::span<char> workspace) {
  DigitResult result;
  if (!request.fixed && request.maxSignificant > kMaxFastDigits && request.value.kind != RealKind::Binary128) {
    // Too long for the fast path: rounded as one integer, decoded once,
    // with no path tried that is sure to decline.
    const DecodedReal v = Decode(request.value);
    const std::int64_t count = digit_assembly::RequestedCount(request, 0);
    const int c = static_cast<int>(std::min<std::int64_t>(count, digit_assembly::kMaxComputedDigits));
    LongRoundedDigits rounded;
    if (v.cls == RealClass::Finite && RoundLongDigits(v, c, request.rounding, rounded)) {
      digit_assembly::PlaceRounded(rounded.q, rounded.exponent, rounded.zeros, c, count, v.negative, workspace, result);
      return result;
    }
    result = GenerateDigitsExact(request, workspace);
    return result;
  }
  if (GenerateDigitsFast(request, workspace, result)) return result;
  if (GenerateDigitsInteger(request, workspace, result)) return result;
  if (GenerateDigitsLong(request, workspace, result)) return result;
  if (GenerateDigitsWide(request, workspace, result)) return result;
  result = GenerateDigitsExact(request, workspace);
  return result;
}

}  // namespace qmr
