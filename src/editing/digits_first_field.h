#pragma once
// The layout of nearly every exponent field, ES's always, and of the
// commonest F fields: [sign] k digits, the point, the other g - k digits,
// the exponent field (none for F), written straight into the field with the
// placement's rules (blanks before it, or after it with WidthFromContent).
// The shapes' exponent form (edit_exponent_form.cpp) and the one-pass ES and
// F fields (scientific_field.cpp, fixed_field.cpp) all write through it, so
// the layout is stated once; the exponent field's characters come from
// exponent_field.h. The pieces of a FieldText cost more than the
// characters here, and every run is a few bytes, too short to be worth a
// call to memcpy or memset.
#include <cstdint>
#include <cstring>

#include "digits/short_bytes.h"

namespace qmr::edit {

// Writes the w-character field at `out` for 0 <= k <= g and returns true;
// returns false having written nothing when the text is longer than w.
// writeDigits(to) writes the g digits at `to`, one after the other, and
// writeExponent(to) the exponentLength characters of the exponent field.
// Example: sign '-', k = 1, g = 3, digits "125", point '.', exponent "E+01",
// w = 11: "  -1.25E+01". F's "0.25" is k = 1, g = 3, digits "025", no
// exponent; its ".25" k = 0, g = 2.
template <class WriteDigits, class WriteExponent>
inline bool WriteDigitsFirstField(char* out, std::int32_t w, bool fromStart, char sign, std::int32_t k,
                                  std::int32_t g, char point, std::int64_t exponentLength,
                                  const WriteDigits& writeDigits, const WriteExponent& writeExponent) {
  const std::int64_t length = (sign != '\0' ? 1 : 0) + std::int64_t{g} + 1 + exponentLength;
  if (length > w) return false;
  const auto blanks = static_cast<std::size_t>(w - length);
  char* p = out;
  if (fromStart) {
    FillShort(p + length, ' ', blanks);
  } else {
    FillShort(p, ' ', blanks);
    p += blanks;
  }
  if (sign != '\0') *p++ = sign;
  // All g digits one place to the right of the first digit's place, then the
  // k before the point moved back over it and the point written after them.
  writeDigits(p + 1);
  if (k == 1) {
    p[0] = p[1];
  } else if (k > 1) {
    std::memmove(p, p + 1, static_cast<std::size_t>(k));
  }
  p[k] = point;
  writeExponent(p + g + 1);
  return true;
}

}  // namespace qmr::edit
