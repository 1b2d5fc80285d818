// Fixed form: F, and the fixed branches of G (which pass a narrower width and
// their own fraction digits, and never scale).
#include "editing/decimal_scaling.h"
#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {

EditStatus EditFixedForm(const EditContext& ctx, const RealValue& value, std::int32_t width,
                         std::int32_t fractionDigits) {
  // The text holds at least the point and the fraction digits.
  if (fractionDigits < 0 || width < 1 || std::int64_t{fractionDigits} + 1 > width) {
    return FieldOverflow(ctx.out, ctx.w);
  }
  const bool fromStart = ctx.Has(WidthFromContent);
  const DigitResult digits = ComputeDigits(ctx, value, true, width, fractionDigits);
  const bool shownAsZero = digits.status != DigitStatus::DigitsReady;
  FieldText text;
  Lead lead;
  lead.sign = SignFor(digits.negative, shownAsZero, ctx.flags, ctx.options);

  // x: how many digits stand before the point (negative: zeros after it).
  const std::int32_t x = shownAsZero ? 0 : digits.exponent;
  if (ctx.gWidth > 0 && x > ctx.gWidth) return FieldOverflow(ctx.out, ctx.w);
  if (x > 0) text.AppendDigits(digits, 0, x);
  text.AppendChar(DecimalPoint(ctx.options));
  if (x >= 0) {
    text.AppendDigits(digits, x, fractionDigits);
  } else {
    const std::int64_t zeros = -std::int64_t{x} < fractionDigits ? -std::int64_t{x} : fractionDigits;
    text.AppendRepeat('0', zeros);
    text.AppendDigits(digits, 0, fractionDigits - zeros);
  }

  if (x <= 0) {
    // Under WidthFromContent the "0" before the point is kept only for a
    // zero value and for a rounded magnitude in [0.1, 1).
    const bool isZero = Decode(value).cls == RealClass::Zero;
    lead.optionalZero = !fromStart || isZero || (!shownAsZero && x == 0);
  }
  return PlaceText(ctx.out, ctx.w, width, fromStart, lead, text);
}

EditStatus EditFixedShape(const EditContext& ctx) {
  RealValue value = ctx.value;
  if (ctx.k != 0 && Decode(value).cls != RealClass::Zero) {
    value = ScaleByPowerOfTen(value, ctx.k);
    const DecodedReal scaled = Decode(value);
    if (scaled.cls == RealClass::Infinity) {
      return PlaceSpecialFixed(ctx, false, scaled.negative, ctx.w);
    }
  }
  return EditFixedForm(ctx, value, ctx.w, ctx.d);
}

}  // namespace qmr::edit
