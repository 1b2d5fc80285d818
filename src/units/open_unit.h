#pragma once
// OpenUnit: connecting a numbered unit to a file.
#include <cstddef>
#include <string>

#include "units/output_unit.h"

namespace qmr {

// Connects `unitNumber` to the named file. `name` and `status` are texts of
// the given lengths (blank padded texts are fine). On failure the unit stays
// unconnected; `failedFileName` then holds the name the message should show.
IoFailure OpenUnit(std::int32_t unitNumber, const char* name, std::size_t nameLength, const char* status,
                   std::size_t statusLength, std::string* failedFileName);

}  // namespace qmr
