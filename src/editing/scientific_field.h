#pragma once
// The commonest exponent field in one pass: ES of a finite nonzero binary32
// or binary64 value with at most 37 significant digits and the exponent's
// width left to the editor. Its layout is known before any digit is made, so
// the rounded digits go straight to their place in the field.
#include <cstdint>

#include "digits/digit_request.h"
#include "editing/edit_request.h"
#include "numeric/real_value.h"

namespace qmr::edit {

// The flags and options whose effect on an ES field of a nonzero value the
// one pass reproduces; any other bit, including ones added later, sends the
// request to the general editor.
inline constexpr EditFlags kScientificDirectFlags =
    Scientific | PlusSign | LetterD | WidthFromContent | RoundingValid | RoundingSelectorMask;
inline constexpr EditOptions kScientificDirectOptions = DecimalComma | NegativeZeroSign;

// At most the 37 digits ever computed: d + 1 digits for d >= 1, one for d = 0.
inline constexpr std::int32_t kScientificDirectMostFractionDigits = 36;

// Whether the request and the value's kind are of the case above; checked
// before the call, so that every other request costs only this.
inline bool ScientificDirectTakes(const RealValue& value, const EditRequest& request) {
  return value.kind != RealKind::Binary128 && (request.flags & ~kScientificDirectFlags) == 0 &&
         (request.options & ~kScientificDirectOptions) == 0 && request.e <= 0 && request.d >= 0 &&
         request.d <= kScientificDirectMostFractionDigits;
}

// Writes the ES field of `value` for `request` (whose shape is ES, whose w is
// positive and which ScientificDirectTakes: the caller checks) and returns
// true, or returns false having written nothing: for a zero, NaN or
// infinity, a field too narrow, or when neither the fast digit path (the
// long one past 18 digits) nor the whole-number path answers. Where it answers, the field is byte for byte the general
// editor's.
bool EditScientificDirect(const RealValue& value, const EditRequest& request, RoundingMode rounding,
                          char* out);

}  // namespace qmr::edit
