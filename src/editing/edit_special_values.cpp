// NaN and the infinities. They have no digits, so the shape decides only
// where the text goes: left-aligned after a blank where an exponent form
// would stand (exponent placement), right-aligned in a fixed field, with
// "Inf" when "Infinity" does not fit (fixed placement).
#include <cstring>

#include "editing/edit_context.h"
#include "editing/field_placement.h"

namespace qmr::edit {
namespace {

EditStatus SpecialStatus(bool isNaN) { return isNaN ? EditStatus::EditNaN : EditStatus::EditInfinity; }

// The checks of the exponent form come first; then a blank, the sign and the
// text. When the sign and text fill the field exactly, the blank is dropped.
EditStatus PlaceSpecialExponent(const EditContext& ctx, bool isNaN, bool negative, std::int32_t k,
                                std::int32_t d) {
  if (ExponentFormDigits(k, d) < 1) return FieldOverflow(ctx.out, ctx.w);
  const char* const text = isNaN ? "NaN" : "Infinity";
  const std::int32_t textLength = isNaN ? 3 : 8;
  const std::int32_t length = textLength + (negative ? 1 : 0);
  if (length > ctx.w) {
    FillWith(ctx.out, ctx.w, '*');
    return SpecialStatus(isNaN);
  }
  FillWith(ctx.out, ctx.w, ' ');
  char* p = ctx.out + (ctx.Has(WidthFromContent) || length == ctx.w ? 0 : 1);
  if (negative) *p++ = '-';
  std::memcpy(p, text, static_cast<std::size_t>(textLength));
  return SpecialStatus(isNaN);
}

}  // namespace

EditStatus PlaceSpecialFixed(const EditContext& ctx, bool isNaN, bool negative, std::int32_t width) {
  const char sign = negative ? '-' : (!isNaN && ctx.Has(PlusSign) ? '+' : '\0');
  const std::int32_t signLength = sign != '\0' ? 1 : 0;
  const char* text = nullptr;
  std::int32_t textLength = 0;
  if (isNaN) {
    if (3 <= width) text = "NaN", textLength = 3;
  } else if (signLength + 8 <= width) {
    text = "Infinity", textLength = 8;
  } else if (signLength + 3 <= width) {
    text = "Inf", textLength = 3;
  }
  if (text == nullptr || width > ctx.w) {
    FillWith(ctx.out, ctx.w, '*');
    return SpecialStatus(isNaN);
  }
  FillWith(ctx.out, ctx.w, ' ');
  char* p = ctx.out + (ctx.w - textLength - signLength);
  if (sign != '\0') *p++ = sign;
  std::memcpy(p, text, static_cast<std::size_t>(textLength));
  return SpecialStatus(isNaN);
}

EditStatus EditSpecialValue(const EditContext& ctx) {
  const DecodedReal decoded = Decode(ctx.value);
  const bool isNaN = decoded.cls == RealClass::NaN;
  const bool negative = !isNaN && decoded.negative;
  switch (ctx.shape) {
    case Shape::Exponent: return PlaceSpecialExponent(ctx, isNaN, negative, ctx.k, ctx.d);
    case Shape::Scientific: return PlaceSpecialExponent(ctx, isNaN, negative, 1, ctx.d);
    case Shape::Engineering: return PlaceSpecialExponent(ctx, isNaN, negative, 3, ctx.d + 2);
    case Shape::Fixed: return PlaceSpecialFixed(ctx, isNaN, negative, ctx.w);
    case Shape::General: break;
  }
  if (ctx.HasOption(FixedRangeG) && !ctx.Has(ZeroAsFixed)) {
    return PlaceSpecialExponent(ctx, isNaN, negative, ctx.k, ctx.d);
  }
  if (ctx.d < (isNaN ? 3 : 8)) return PlaceSpecialExponent(ctx, isNaN, negative, ctx.k, ctx.d);
  // The value would take the fixed branch, which keeps room for an exponent.
  const std::int64_t trailing = ctx.Has(ExponentDigitsGiven) ? std::int64_t{ctx.e} + 2 : 4;
  const std::int64_t branchWidth = std::int64_t{ctx.w} - trailing;
  if (branchWidth <= 0) return FieldOverflow(ctx.out, ctx.w);
  const auto width = static_cast<std::int32_t>(branchWidth < ctx.w ? branchWidth : ctx.w);
  if (!ctx.Has(ExponentDigitsGiven)) return PlaceSpecialFixed(ctx, isNaN, negative, width);
  if (isNaN && width < 3) {
    FillWith(ctx.out, ctx.w, '*');
    return EditStatus::EditNaN;
  }
  return PlaceSpecialExponent(ctx, isNaN, negative, ctx.k, ctx.d);
}

}  // namespace qmr::edit
