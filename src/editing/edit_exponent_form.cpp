// Exponent form: E, D, ES and the exponent branch of G. The scale factor k
// moves digits in front of the point (k > 0) or puts -k zeros after it
// (k <= 0); the exponent is adjusted by k so the value is unchanged.
#include <cstring>

#include "digits/short_bytes.h"
#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {
namespace {

// The shape of nearly every exponent field (k > 0, all g digits generated):
// [sign] k digits, point, g - k digits, exponent field, written straight into
// the field with the placement's rules (blanks before it, or after it with
// WidthFromContent; asterisks when it does not fit). The pieces of a
// FieldText cost more than the characters here, and every run is a few
// bytes, too short to be worth a call to memcpy or memset.
EditStatus PlaceDigitsFirst(const EditContext& ctx, char sign, std::int32_t k, std::int32_t g,
                            const DigitResult& digits, char point, bool fromStart) {
  const ExponentParts exponent = LayOutExponent(ctx, digits.exponent - k);
  if (!exponent.fits) return FieldOverflow(ctx.out, ctx.w);
  const std::int64_t length = (sign != '\0' ? 1 : 0) + std::int64_t{g} + 1 + exponent.Length();
  if (length > ctx.w) return FieldOverflow(ctx.out, ctx.w);
  const auto blanks = static_cast<std::size_t>(ctx.w - length);
  char* p = ctx.out;
  if (fromStart) {
    FillShort(p + length, ' ', blanks);
  } else {
    FillShort(p, ' ', blanks);
    p += blanks;
  }
  if (sign != '\0') *p++ = sign;
  CopyShort(p, digits.digits, static_cast<std::size_t>(k));
  p += k;
  *p++ = point;
  CopyShort(p, digits.digits + k, static_cast<std::size_t>(g - k));
  p += g - k;
  if (exponent.letter) *p++ = exponent.letterChar;
  *p++ = exponent.sign;
  FillShort(p, '0', static_cast<std::size_t>(exponent.zeros));
  p += exponent.zeros;
  CopyFew(p, exponent.First(), static_cast<std::size_t>(exponent.count));  // at most 5 digits
  return EditStatus::EditDone;
}

}  // namespace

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
    return PlaceDigitsFirst(ctx, lead.sign, k, g, digits, point, fromStart);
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
