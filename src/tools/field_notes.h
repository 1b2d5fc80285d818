#pragma once
// The notes that qmr-edit writes after a field where its digits differ from
// those of exact arithmetic, or where the field surprises by this editor's
// own rules. The field itself is never changed: it is what the system writes.
//   - More than 37 significant digits: the editor computes 37 and shows zeros
//     after them.
//   - EN: its digits are rounded twice (to three digits before the point, then
//     half up to the digits shown), which can differ from one exact rounding.
//   - F with a scale factor: the value is multiplied by 10^k in binary
//     arithmetic before its digits are taken, which can round it.
//   - A field of asterisks: the width the value needs.
// The exact check compares the field's digits with the value's exact decimal
// expansion rounded at the field's last digit under the field's rounding; it
// runs only where one of the reasons above can apply, since the expansion of a
// large exponent is long.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/real_value.h"
#include "formats/format_cursor.h"
#include "formats/format_program.h"

namespace qmr::tools {

struct NotedField {
  RealValue value;
  FormatCategory category = FormatCategory::FWidth;
  std::int32_t scaleFactor = 0;
  RoundingRequest rounding = RoundingRequest::None;
  std::string_view field;  // the w characters between the quotes
  bool verbose = false;    // -v: the notes may be long
};

// The notes on a field of digits, each preceded by two blanks; empty when
// the field is what exact arithmetic gives.
std::string DigitNotes(const NotedField& f);

// The note on a field of asterisks. `editAt(w)` gives the same request's field
// at width w, nothing when that is asterisks too; `maxWidth` is wide enough for
// any value this descriptor can show, past which the field is said not to fit
// at any width.
std::string OverflowNote(const std::function<std::optional<std::string>(std::int32_t)>& editAt,
                         std::int32_t width, std::int32_t maxWidth);

}  // namespace qmr::tools
