// Exponent form: E, D, ES and the exponent branch of G. The scale factor k
// moves digits in front of the point (k > 0) or puts -k zeros after it
// (k <= 0); the exponent is adjusted by k so the value is unchanged.
#include "digits/short_bytes.h"
#include "editing/digits_first_field.h"
#include "editing/edit_context.h"
#include "editing/exponent_field.h"
#include "editing/field_placement.h"

namespace qmr::edit {

EditStatus EditExponentForm(const EditContext& ctx, std::int32_t k, std::int32_t d) {
  const std::int32_t g = ExponentFormDigits(k, d);
  if (g < 1) return FieldOverflow(ctx.out, ctx.w);
  const bool fromStart = ctx.Has(WidthFromContent);
  const char point = DecimalPoint(ctx.options);
  FieldText text;
  Lead lead;

  const DecodedReal decoded = Decode(ctx.value);
  if (decoded.cls == RealClass::Zero) {
    // A zero shows d zeros after the point whatever k is, and exponent 0.
    lead.sign = SignFor(decoded.negative, true, ctx.flags, ctx.options);
    lead.optionalZero = true;
    text.AppendChar(point);
    text.AppendRepeat('0', d);
    if (!AppendExponentField(ctx, 0, text)) return FieldOverflow(ctx.out, ctx.w);
    return PlaceText(ctx.out, ctx.w, ctx.w, fromStart, lead, text);
  }

  // The text holds at least the g digits and the point; a field narrower
  // than that is spared the digit generation.
  if (std::int64_t{g} + 1 > ctx.w) return FieldOverflow(ctx.out, ctx.w);
  const DigitResult digits = ComputeDigits(ctx, ctx.value, false, g, 0);
  lead.sign = SignFor(digits.negative, false, ctx.flags, ctx.options);
  if (k > 0 && digits.status == DigitStatus::DigitsReady && digits.count >= g) {
    // Nearly every exponent field: all g digits generated, some before the point.
    const ExponentParts exponent = LayOutExponent(ctx.flags, ctx.e, digits.exponent - k);
    const auto copyDigits = [&digits, g](char* to) {
      CopyShort(to, digits.digits, static_cast<std::size_t>(g));
    };
    const auto writeExponent = [&exponent](char* to) { WriteExponentField(exponent, to); };
    if (!exponent.fits || !WriteDigitsFirstField(ctx.out, ctx.w, fromStart, lead.sign, k, g, point,
                                                 exponent.Length(), copyDigits, writeExponent)) {
      return FieldOverflow(ctx.out, ctx.w);
    }
    return EditStatus::EditDone;
  }
  if (k <= 0) {
    lead.optionalZero = !fromStart;
    text.AppendChar(point);
    text.AppendRepeat('0', -k);
    text.AppendDigits(digits, 0, g);
  } else {
    text.AppendDigits(digits, 0, k);
    text.AppendChar(point);
    text.AppendDigits(digits, k, g - k);
  }
  if (!AppendExponentField(ctx, digits.exponent - k, text)) return FieldOverflow(ctx.out, ctx.w);
  return PlaceText(ctx.out, ctx.w, ctx.w, fromStart, lead, text);
}

}  // namespace qmr::edit
