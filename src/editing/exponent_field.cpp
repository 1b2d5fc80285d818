// The exponent field of E, D, ES, EN and the G exponent branch. Without a
// stated width the field grows by dropping the letter: "E+99", "+100", "+1000".
#include <cstdlib>

#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {

bool AppendExponentField(const EditContext& ctx, std::int32_t y, FieldText& text) {
  // |y| stays below 10^5: decimal exponents of the kinds reach about 4966 and
  // the scale factor moves them by at most 128.
  const std::int32_t magnitude = std::abs(y);
  char digits[11];
  int count = 0;
  for (std::int32_t rest = magnitude; count == 0 || rest != 0; rest /= 10) {
    digits[sizeof digits - 1 - static_cast<std::size_t>(count++)] = static_cast<char>('0' + rest % 10);
  }
  const std::int32_t i = count;
  std::int32_t width = 0;
  bool letter = true;
  if (ctx.Has(ExponentDigitsGiven)) {
    if (i > ctx.e) return false;
    width = ctx.e;
  } else {
    width = ctx.e >= i ? ctx.e : (i > 2 ? i : 2);
    letter = ctx.e > 0 || i <= 2;
  }
  if (letter) text.AppendChar(ctx.Has(LetterD) ? 'D' : 'E');
  text.AppendChar(y < 0 ? '-' : '+');
  text.AppendRepeat('0', width - i);
  text.AppendCopy(&digits[sizeof digits - static_cast<std::size_t>(count)], count);
  return true;
}

}  // namespace qmr::edit
