#pragma once
// The integer field of list-directed output: the value right-justified in w
// characters, a minus sign just left of the first digit, asterisks when it
// does not fit.
#include <cstdint>

namespace qmr {

// Returns false (and fills the field with '*') when the value does not fit.
bool EditInteger(std::int64_t value, std::int32_t w, char* out);

}  // namespace qmr
