#include "editing/scientific_field.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "digits/decimal_digits_fast.h"
#include "digits/decimal_digits_integer.h"
#include "digits/digit_assembly.h"
#include "digits/short_bytes.h"
#include "editing/field_placement.h"

namespace qmr::edit {
namespace {

// Without ExponentDigitsGiven and with e <= 0 the exponent field is "E+dd"
// for |y| < 100 and "+ddd" below 1000; binary32 and binary64 exponents stay
// within -324 .. 309 (the smallest subnormal is about 4.9e-324, a carry
// past the largest finite value reaches 1e309), so it is always 4 characters.
constexpr std::int32_t kExponentLength = 4;

}  // namespace

bool EditScientificDirect(const RealValue& value, const EditRequest& request, RoundingMode rounding,
                          char* out) {
  assert((request.flags & Scientific) != 0 && request.w > 0 && ScientificDirectTakes(value, request));
  const DecodedReal v = Decode(value);
  if (v.cls != RealClass::Finite) return false;

  // A nonzero value never shows as zero here: NegativeZeroSign has no say.
  const char sign = SignFor(v.negative, false, request.flags, request.options);
  const std::int32_t g = request.d == 0 ? 1 : request.d + 1;
  const std::int32_t length = (sign != '\0' ? 1 : 0) + g + 1 + kExponentLength;
  // Too narrow: the general editor writes the asterisks.
  if (length > request.w) return false;
  RoundedDigits digits;
  // Whole numbers whose cut falls on a zero or a half (a fifth of the
  // binary64 values from 2^57 on) are beyond the fast path's bound; their
  // digits are exact integer arithmetic.
  if (!RoundDigitsFast(v, g, rounding, digits) && !RoundDigitsInteger(v, g, rounding, digits)) return false;

  const std::int32_t y = digits.exponent - 1;  // one digit before the point
  const auto magnitude = static_cast<std::uint32_t>(std::abs(y));
  assert(magnitude < 1000);
  const auto blanks = static_cast<std::size_t>(request.w - length);
  char* p = out;
  if ((request.flags & WidthFromContent) != 0) {
    FillShort(out + length, ' ', blanks);
  } else {
    FillShort(out, ' ', blanks);
    p += blanks;
  }
  if (sign != '\0') *p++ = sign;
  // All g digits one place to the right of the first digit's place, then the
  // first one moved back over it and the point written after it.
  digit_assembly::WriteDigits(digits.q, g, p + 1);
  p[0] = p[1];
  p[1] = DecimalPoint(request.options);
  p += g + 1;
  const char exponentSign = y < 0 ? '-' : '+';
  if (magnitude < 100) {
    p[0] = (request.flags & LetterD) != 0 ? 'D' : 'E';
    p[1] = exponentSign;
    digit_assembly::WritePair(magnitude, p + 2);
  } else {
    p[0] = exponentSign;
    p[1] = static_cast<char>('0' + magnitude / 100);
    digit_assembly::WritePair(magnitude % 100, p + 2);
  }
  return true;
}

}  // namespace qmr::edit
