// Engineering form (EN): the exponent is a multiple of 3 and one to three
// digits stand before the point. The digits are generated for the longest
// case (three before the point) and shortened by a second, half-up rounding
// when fewer are needed.
#include <cassert>

#include "digits/digit_assembly.h"
#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {

EditStatus EditEngineeringForm(const EditContext& ctx) {
  const std::int32_t d = ctx.d;
  // The parameter check counts the form as three digits before the point
  // and d + 2 after; a negative d has no such form.
  if (ExponentFormDigits(3, d + 2) < 1) return FieldOverflow(ctx.out, ctx.w);
  const bool fromStart = ctx.Has(WidthFromContent);
  const char point = DecimalPoint(ctx.options);
  FieldText text;
  Lead lead;

  const DecodedReal decoded = Decode(ctx.value);
  if (decoded.cls == RealClass::Zero) {
    lead.sign = SignFor(decoded.negative, true, ctx.flags, ctx.options);
    text.AppendChar('0');
    text.AppendChar(point);
    text.AppendRepeat('0', d);
    if (!AppendExponentField(ctx, 0, text)) return FieldOverflow(ctx.out, ctx.w);
    return PlaceText(ctx.out, ctx.w, ctx.w, fromStart, lead, text);
  }

  // At least one digit, the point and d digits.
  if (std::int64_t{d} + 2 > ctx.w) return FieldOverflow(ctx.out, ctx.w);
  const std::int32_t generated = d + 3;
  const DigitResult digits = ComputeDigits(ctx, ctx.value, false, generated, 0);
  lead.sign = SignFor(digits.negative, false, ctx.flags, ctx.options);
  assert(digits.status == DigitStatus::DigitsReady && digits.count >= generated);
  const std::int32_t x = digits.exponent;
  const std::int32_t m = ((x - 1) % 3 + 3) % 3 + 1;

  // The digits live in this call's workspace, so the second rounding may
  // work on them in place. It is half-up on the string whatever the
  // request's mode: half away from zero on the magnitude.
  char* const kept = ctx.workspace.data() + (digits.digits - ctx.workspace.data());
  const bool carryOut = m < 3 && digit_assembly::CutDigits(kept, digits.count, m + d,
                                                           RoundingMode::NearestAway, digits.negative);
  if (carryOut) text.AppendChar('1');
  text.AppendDigits(digits, 0, m);
  text.AppendChar(point);
  text.AppendDigits(digits, m, d);
  if (!AppendExponentField(ctx, x - m, text)) return FieldOverflow(ctx.out, ctx.w);
  return PlaceText(ctx.out, ctx.w, ctx.w, fromStart, lead, text);
}

}  // namespace qmr::edit
