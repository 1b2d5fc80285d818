#pragma once
// The field of each numeric kind in list-directed output.
#include <cstdint>

#include "records/write_items.h"

namespace qmr {

struct ListField {
  std::int32_t width = 0;
  std::int16_t d = 0;  // reals: significant digits of the G edit
  std::int16_t e = 0;  // reals: exponent digits
};

ListField ListFieldOf(ItemKind kind);

// Writes the item's value into exactly field.width characters at `out`.
// Returns false for an output conversion error (the field keeps what the
// editing wrote into it).
bool EditListField(const OutputItem& item, const ListField& field, char* out);

}  // namespace qmr
