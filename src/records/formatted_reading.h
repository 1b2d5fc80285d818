#pragma once
// A formatted read: the items' values from records under a compiled format
// program, by the same walk as a write (groups, repeat counts, reversion,
// the modes, column moves), each field read where a write would have
// written it.
//
// Example: "(I3, 2X, F5.2)" over the record " 12  1234" gives 12 and 12.34.
// A field past the end of its record reads as if the record were padded
// with blanks; "/" and the format's end (reversion) begin the next record;
// once every item has its value the walk goes on through "/" and moves up
// to the next data edit descriptor, ":" or the format's end, as a write
// does. Literal text has no meaning in a read: error 62 where it stands.
#include <cstddef>
#include <cstdint>

#include <string_view>

#include "formats/format_cursor.h"
#include "records/formatted_field.h"
#include "records/input_records.h"
#include "records/read_outcome.h"

namespace qmr {

// The value of `field` (the characters of the record in the field's columns)
// for `item`, as PlanFormattedField planned it, under the modes of `cursor`.
FieldProblem ReadPlannedField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const InputItem& item,
                              std::string_view field, const FormatCursor& cursor);

ReadOutcome ReadFormattedRecords(const std::uint8_t* program, const InputItem* items, std::size_t count,
                                 InputRecords& records);

}  // namespace qmr
