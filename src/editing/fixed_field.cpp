#include "editing/fixed_field.h"

#include <bit>
#include <cassert>
#include <cstdint>

#include "digits/fixed_units.h"
#include "digits/decimal_exponent.h"
#include "digits/digit_assembly.h"
#include "digits/powers_of_ten_64.h"
#include "editing/decimal_scaling.h"
#include "editing/digits_first_field.h"
#include "editing/field_placement.h"

namespace qmr::edit {
namespace {

// The decimal digits of q, 1 <= q < 10^19: with 2^(b-1) <= q < 2^b, q has
// floor((b - 1) log10 2) + 1 digits or one more.
int DigitCount(std::uint64_t q) {
  const int b = 64 - std::countl_zero(q);
  const std::int32_t n = FloorLog10Pow2(b - 1) + 1;
  return n + (q >= kPowersOfTen64[static_cast<std::size_t>(n)] ? 1 : 0);
}

// The field of v, the value as the F edit sees it (scaled already).
[[gnu::always_inline]] inline bool WriteFixedField(const DecodedReal& v, const EditRequest& request,
                                                   RoundingMode rounding, char* out) {
  const std::int32_t d = request.d;
  // q: the value in units of its last place, rounded once.
  std::uint64_t q = 0;
  if (v.cls == RealClass::Finite && !RoundFixedUnits(v, d, rounding, q)) return false;

  const std::uint64_t unit = kPowersOfTen64[static_cast<std::size_t>(d)];
  const char sign = SignFor(v.negative, q == 0, request.flags, request.options);
  // Digits before the point: none below one unit, where a "0" may stand
  // in front of the point instead.
  const std::int32_t whole = q >= unit ? DigitCount(q) - d : 0;
  if (request.gWidth > 0 && whole > request.gWidth) return false;
  const std::int64_t length = (sign != '\0' ? 1 : 0) + std::int64_t{whole} + 1 + d;
  if (length > request.w) return false;
  const bool fromStart = (request.flags & WidthFromContent) != 0;
  // Under WidthFromContent the "0" is kept only for a zero value and for a
  // rounded magnitude in [0.1, 1); it is written only where it fits.
  const bool zero = whole == 0 && length < request.w &&
                    (!fromStart || v.cls == RealClass::Zero || (q != 0 && q * 10 >= unit));
  const std::int32_t k = zero ? 1 : whole;
  // q < 10^g: under the "0" q is below one unit, 10^d.
  return WriteDigitsFirstFieldOf<0, true>(out, request.w, fromStart, sign, k, k + d, DecimalPoint(request.options), q, 0);
}

// The scale factor multiplies in binary arithmetic first. Apart, so that
// the scaling's call weighs nothing on the fields without one.
[[gnu::noinline]] bool WriteScaledFixedField(const RealValue& value, const EditRequest& request,
                                             RoundingMode rounding, char* out) {
  const DecodedReal v = Decode(ScaleByPowerOfTen(value, request.k));
  if (v.cls == RealClass::Infinity) return false;
  return WriteFixedField(v, request, rounding, out);
}

}  // namespace

bool EditFixedDirect(const RealValue& value, const EditRequest& request, RoundingMode rounding, char* out) {
  assert((request.flags & FixedForm) != 0 && request.w > 0 && FixedDirectTakes(value, request));
  const DecodedReal v = Decode(value);
  if (v.cls != RealClass::Finite && v.cls != RealClass::Zero) return false;
  // A zero is not scaled.
  if (request.k != 0 && v.cls == RealClass::Finite) return WriteScaledFixedField(value, request, rounding, out);
  return WriteFixedField(v, request, rounding, out);
}

}  // namespace qmr::edit
