#pragma once
// The commonest exponent field in one pass: ES of a finite nonzero binary32
// or binary64 value with at most 18 significant digits and the exponent's
// width left to the editor. Its layout is known before any digit is made, so
// the rounded digits go straight to their place in the field.
#include "digits/digit_request.h"
#include "editing/edit_request.h"
#include "numeric/real_value.h"

namespace qmr::edit {

// Writes the ES field of `value` for `request` (whose shape is ES and whose w
// is positive) and returns true, or returns false having written nothing:
// for any request or value outside the case above, or when neither the fast
// digit path nor the whole-number path answers. Where it answers, the field is byte for byte the general
// editor's.
bool EditScientificDirect(const RealValue& value, const EditRequest& request, RoundingMode rounding,
                          char* out);

}  // namespace qmr::edit
