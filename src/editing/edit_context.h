#pragma once
// The real-number editor's internal request: the caller's parameters after
// the dispatcher has read the shape and the rounding selector and set up the
// digit workspace, and the entry points of the shape editors.
//
// Implemented in edit_real.cpp (the digit helpers), exponent_field.cpp, and
// one file per shape: edit_exponent_form.cpp, edit_engineering_form.cpp,
// edit_fixed_form.cpp, edit_general_form.cpp, edit_special_values.cpp.
#include <cstdint>
#include <span>

#include "digits/decimal_digits.h"
#include "editing/edit_request.h"

namespace qmr::edit {

enum class Shape : std::uint8_t { Exponent, Scientific, Engineering, Fixed, General };

// The caller's request as it came, and what the dispatcher read from it.
struct EditContext : EditRequest {
  RealValue value;
  Shape shape = Shape::General;
  RoundingMode rounding = RoundingMode::NearestEven;
  std::span<char> workspace;
  char* out = nullptr;

  bool Has(EditFlag f) const { return (flags & f) != 0; }
  bool HasOption(EditOption o) const { return (options & o) != 0; }
};

// The whole editor without the one-pass ES and F fields (scientific_field.h,
// fixed_field.h): every shape through its own editor. EditReal is this,
// except where a one pass answers, which it does with the same bytes.
EditStatus EditRealThroughShapes(const RealValue& value, const EditRequest& request, char* out);

// The significant digits an exponent form shows for scale factor k and d
// digits after the point; 0 or less means the field cannot hold the value.
std::int32_t ExponentFormDigits(std::int32_t k, std::int32_t d);

// The G probe's fraction digits: enough to see past the last digit a field of
// the kind can show (9, 17, 35), or d + 2 for a longer d.
std::int32_t ProbeFractionDigits(RealKind kind, std::int32_t d);

// The one door to the digit generator. Every caller asks for at most what
// the workspace holds (maxSignificant + 2 characters); an assert guards it.
DigitResult ComputeDigits(const EditContext& ctx, const RealValue& value, bool fixed,
                          std::int32_t maxSignificant, std::int32_t fractionDigits);

class FieldText;

// Appends the exponent field of exponent value y (exponent_field.h lays it
// out); false when the field cannot hold it.
bool AppendExponentField(const EditContext& ctx, std::int32_t y, FieldText& text);

// Exponent form (E, D, ES and the G exponent branch) with the given scale
// factor and digits after the point; zeros included.
EditStatus EditExponentForm(const EditContext& ctx, std::int32_t k, std::int32_t d);

EditStatus EditEngineeringForm(const EditContext& ctx);

// F: scales the value by 10^k, then the fixed form over the whole field.
EditStatus EditFixedShape(const EditContext& ctx);

// The fixed form of `value` (already scaled) in the first `width` characters
// of the field with `fractionDigits` after the point; the remaining w - width
// characters are blanks. Used by F and by the fixed branches of G.
EditStatus EditFixedForm(const EditContext& ctx, const RealValue& value, std::int32_t width,
                         std::int32_t fractionDigits);

EditStatus EditGeneralForm(const EditContext& ctx);

// NaN and infinities, in the placement the shape calls for.
EditStatus EditSpecialValue(const EditContext& ctx);

// Infinity or NaN right-aligned in the field, fitting in `width` characters.
EditStatus PlaceSpecialFixed(const EditContext& ctx, bool isNaN, bool negative, std::int32_t width);

}  // namespace qmr::edit
