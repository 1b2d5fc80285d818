#pragma once
// EditReal: one real value into one output field of exactly w characters, in
// the E, D, ES, EN, F or G shape (the shape comes from the flags).
#include "editing/edit_request.h"
#include "numeric/real_value.h"

namespace qmr {

// Writes exactly request.w characters at `out` (nothing outside them), except
// that a bad request or a failed workspace allocation leaves the field
// untouched. A w of 0 or less writes nothing and gives EditOverflow
// (EditBadRequest still comes first); more than one shape bit is a bad
// request.
EditStatus EditReal(const RealValue& value, const EditRequest& request, char* out);

}  // namespace qmr
