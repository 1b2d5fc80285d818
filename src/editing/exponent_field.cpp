// The exponent field as a piece of a FieldText, for the shapes that build
// their text piece by piece.
#include "editing/exponent_field.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "digits/digit_assembly.h"
#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {

ExponentParts LayOutExponentInGeneral(EditFlags flags, std::int32_t e, std::int32_t y) {
  // |y| stays below 10^5: decimal exponents of the kinds reach about 4966 and
  // the scale factor moves them by at most 128.
  const auto magnitude = static_cast<std::uint32_t>(std::abs(y));
  assert(magnitude < 100000);
  ExponentParts parts;
  // The digits two at a time from the right, each pair in front of (below)
  // those already made, so the first digit ends in the lowest byte.
  std::uint64_t digits = 0;
  int i = 0;
  auto rest = magnitude;
  std::uint16_t pair = 0;
  while (rest >= 10) {
    std::memcpy(&pair, digit_assembly::kDigitPairs + 2 * (rest % 100), 2);
    digits = digits << 16 | pair;
    i += 2;
    rest /= 100;
  }
  if (i == 0 || rest != 0) {
    digits = digits << 8 | ('0' + rest);
    ++i;
  }
  std::int32_t width = 0;
  bool letter = true;
  if ((flags & ExponentDigitsGiven) != 0) {
    if (i > e) {
      parts.fits = false;
      return parts;
    }
    width = e;
  } else {
    width = e >= i ? e : (i > 2 ? i : 2);
    letter = e > 0 || i <= 2;
  }
  const std::uint64_t sign = y < 0 ? '-' : '+';
  if (letter) {
    parts.text =
        static_cast<std::uint64_t>((flags & LetterD) != 0 ? 'D' : 'E') | (sign << 8) | (digits << 16);
    parts.head = 2;
  } else {
    parts.text = sign | (digits << 8);
    parts.head = 1;
  }
  parts.count = static_cast<std::int8_t>(i);
  parts.zeros = width - i;
  return parts;
}

bool AppendExponentField(const EditContext& ctx, std::int32_t y, FieldText& text) {
  const ExponentParts parts = LayOutExponent(ctx.flags, ctx.e, y);
  if (!parts.fits) return false;
  char chars[sizeof parts.text];
  std::memcpy(chars, &parts.text, sizeof chars);
  text.AppendCopy(chars, parts.head);
  text.AppendRepeat('0', parts.zeros);
  text.AppendCopy(chars + parts.head, parts.count);
  return true;
}

}  // namespace qmr::edit
