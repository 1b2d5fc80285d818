#pragma once
// The commonest F field in one pass: a finite binary32 or binary64 value
// with at most 17 digits after the point. The value is rounded once, to a
// whole number of units of its last place (digits/decimal_digits_fast.h),
// and those digits go straight to their place in the field.
#include <cstdint>

#include "digits/digit_request.h"
#include "editing/edit_request.h"
#include "numeric/real_value.h"

namespace qmr::edit {

// The flags and options whose effect on an F field the one pass reproduces
// (LetterD and ExponentDigitsGiven have none); any other bit, including ones
// added later, sends the request to the general editor. The scale factor,
// gWidth and e are all taken: e has no say in F either.
inline constexpr EditFlags kFixedDirectFlags =
    FixedForm | PlusSign | LetterD | ExponentDigitsGiven | WidthFromContent | RoundingValid | RoundingSelectorMask;
inline constexpr EditOptions kFixedDirectOptions = DecimalComma | NegativeZeroSign;

// Enough for every table of values of a modest size; the digits of a field
// stay within the 19 the one pass writes from one integer.
inline constexpr std::int32_t kFixedDirectMostFractionDigits = 17;

// Whether the request and the value's kind are of the case above; checked
// before the call, so that every other request costs only this.
inline bool FixedDirectTakes(const RealValue& value, const EditRequest& request) {
  return value.kind != RealKind::Binary128 && (request.flags & ~kFixedDirectFlags) == 0 &&
         (request.options & ~kFixedDirectOptions) == 0 && request.d >= 0 &&
         request.d <= kFixedDirectMostFractionDigits;
}

// Writes the F field of `value` for `request` (whose shape is F, whose w is
// positive and which FixedDirectTakes: the caller checks) and returns true,
// or returns false having written nothing: for NaN or infinity (the scale
// factor's overflow among them), a field too narrow or with more digits
// before the point than gWidth, or a value of 10^18 units of its last place
// or more. Where it answers, the field is byte for byte the general
// editor's.
bool EditFixedDirect(const RealValue& value, const EditRequest& request, RoundingMode rounding, char* out);

}  // namespace qmr::edit
