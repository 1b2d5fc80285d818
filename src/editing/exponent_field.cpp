// The exponent field of E, D, ES, EN and the G exponent branch. Without a
// stated width the field grows by dropping the letter: "E+99", "+100", "+1000".
#include <cstdlib>

#include "digits/digit_assembly.h"
#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {

ExponentParts LayOutExponent(const EditContext& ctx, std::int32_t y) {
  // |y| stays below 10^5: decimal exponents of the kinds reach about 4966 and
  // the scale factor moves them by at most 128.
  ExponentParts parts;
  // Two digits a step from the right, as the digit generator writes them.
  auto rest = static_cast<std::uint32_t>(std::abs(y));
  char* const end = parts.digits + sizeof parts.digits;
  char* first = end;
  while (rest >= 100) {
    first -= 2;
    digit_assembly::WritePair(rest % 100, first);
    rest /= 100;
  }
  if (rest >= 10) {
    first -= 2;
    digit_assembly::WritePair(rest, first);
  } else {
    *--first = static_cast<char>('0' + rest);
  }
  parts.count = static_cast<int>(end - first);
  const std::int32_t i = parts.count;
  std::int32_t width = 0;
  if (ctx.Has(ExponentDigitsGiven)) {
    if (i > ctx.e) {
      parts.fits = false;
      return parts;
    }
    width = ctx.e;
  } else {
    width = ctx.e >= i ? ctx.e : (i > 2 ? i : 2);
    parts.letter = ctx.e > 0 || i <= 2;
  }
  parts.letterChar = ctx.Has(LetterD) ? 'D' : 'E';
  parts.sign = y < 0 ? '-' : '+';
  parts.zeros = width - i;
  return parts;
}

bool AppendExponentField(const EditContext& ctx, std::int32_t y, FieldText& text) {
  const ExponentParts parts = LayOutExponent(ctx, y);
  if (!parts.fits) return false;
  if (parts.letter) text.AppendChar(parts.letterChar);
  text.AppendChar(parts.sign);
  text.AppendRepeat('0', parts.zeros);
  text.AppendCopy(parts.First(), parts.count);
  return true;
}

}  // namespace qmr::edit
