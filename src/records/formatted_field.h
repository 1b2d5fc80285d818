#pragma once
// The field one item gets under one data edit descriptor of a format.
//
// Editing goes in two steps, so that the record can be made long enough
// before anything is written: PlanFormattedField works out the field's width
// (or why the item cannot be edited), WriteFormattedField writes exactly that
// many characters. Example: a binary64 item under D24.15 with k = 1 plans 24
// characters and writes "   1.000000000000000D+00" for 1 + 2^-52.
#include <cstdint>

#include "numeric/real_value.h"
#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "records/write_items.h"

namespace qmr {

struct FormattedFieldPlan {
  int error = 0;  // 61 (kind does not fit) or 62 (descriptor not edited here)
  std::int32_t width = 0;
  RealKind realKind = RealKind::Binary64;  // the kind a real field is edited as
};

// Handles A, Aw, Dw.d, Ew.d and Ew.dEe; every other data edit descriptor
// gives error 62.
FormattedFieldPlan PlanFormattedField(const FormatItem& descriptor, const OutputItem& item,
                                      std::uint32_t statementOptions);

// Writes plan.width characters at `out` with the cursor's scale factor and
// modes. Returns false for an output conversion error (the field keeps what
// the editor wrote into it).
bool WriteFormattedField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const OutputItem& item,
                         const FormatCursor& cursor, char* out);

}  // namespace qmr
