#include "editing/scientific_field.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "digits/decimal_digits.h"
#include "digits/decimal_digits_fast.h"
#include "digits/decimal_digits_integer.h"
#include "digits/digit_assembly.h"
#include "editing/digits_first_field.h"
#include "editing/exponent_field.h"
#include "editing/field_placement.h"

namespace qmr::edit {
namespace {

// Without ExponentDigitsGiven and with e <= 0 the exponent field is the
// usual one: binary32 and binary64 exponents stay within -324 .. 309 (the
// smallest subnormal is about 4.9e-324, a carry past the largest finite
// value reaches 1e309), so the field's length does not depend on the
// digits. The layout's writer tests it, and a field too narrow is left to
// the general editor's asterisks; a test here as well, before the digits,
// would cost every field more than the digits of the rare narrow one.

// Past the fast path's 18 digits: 19 to 37 of them in one 128-bit integer.
// Apart from the short fields' code, whose registers it would crowd.
[[gnu::noinline]] bool EditLongField(const DecodedReal& v, const EditRequest& request, RoundingMode rounding,
                                     char sign, std::int32_t g, char* out) {
  LongRoundedDigits digits;
  if (!RoundLongDigits(v, g, rounding, digits)) return false;
  const std::int32_t y = digits.exponent - 1;
  assert(IsUsualExponent(request.flags, request.e, y));
  return WriteLongDigitsFirstField<kUsualExponentLength>(out, request.w, (request.flags & WidthFromContent) != 0,
                                                         sign, 1, g, DecimalPoint(request.options), digits.q,
                                                         digits.zeros, UsualExponentText(request.flags, y));
}

}  // namespace

bool EditScientificDirect(const RealValue& value, const EditRequest& request, RoundingMode rounding,
                          char* out) {
  assert((request.flags & Scientific) != 0 && request.w > 0 && ScientificDirectTakes(value, request));
  const DecodedReal v = Decode(value);
  if (v.cls != RealClass::Finite) return false;

  // A nonzero value never shows as zero here: NegativeZeroSign has no say.
  const char sign = SignFor(v.negative, false, request.flags, request.options);
  const std::int32_t g = request.d == 0 ? 1 : request.d + 1;
  if (g > kMaxFastDigits) return EditLongField(v, request, rounding, sign, g, out);
  RoundedDigits digits;
  // Whole numbers whose cut falls on a zero or a half (a fifth of the
  // binary64 values from 2^57 on) are beyond the fast path's bound; their
  // digits are exact integer arithmetic.
  if (!RoundDigitsFast(v, g, rounding, digits) && !RoundDigitsInteger(v, g, rounding, digits)) return false;

  // ES is the exponent form with one digit before the point.
  const std::int32_t y = digits.exponent - 1;
  assert(IsUsualExponent(request.flags, request.e, y));
  return WriteDigitsFirstFieldOf<kUsualExponentLength, false>(out, request.w, (request.flags & WidthFromContent) != 0,
                                                       sign, 1, g, DecimalPoint(request.options), digits.q,
                                                       UsualExponentText(request.flags, y));
}

}  // namespace qmr::edit
