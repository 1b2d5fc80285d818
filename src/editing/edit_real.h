#pragma once
// EditReal: one real value into one output field of exactly w characters, in
// the E, D, ES, EN, F or G shape (the shape comes from the flags).
#include <cstdint>

#include "editing/edit_request.h"
#include "numeric/real_value.h"

namespace qmr {

// Writes exactly w characters at `out` (nothing outside them), except that a
// bad request or a failed workspace allocation leaves the field untouched.
// A w of 0 or less writes nothing and gives EditOverflow (EditBadRequest
// still comes first); more than one shape bit is a bad request.
// gWidth: limit on the digits before the point in fixed forms, 0 = none.
EditStatus EditReal(const RealValue& value, std::int32_t w, std::int8_t k, std::int16_t d,
                    std::int32_t gWidth, std::int16_t e, EditFlags flags, EditOptions options, char* out);

}  // namespace qmr
