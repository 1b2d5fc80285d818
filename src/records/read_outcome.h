#pragma once
// How a read from records ended: the records it began and, when it failed,
// the error number, the item, the record and the column.
#include <cstdint>
#include <string>

#include "records/read_fields.h"

namespace qmr {

// Library-only error numbers (not of the run time's catalog, which has no
// input): the records ran out before the items had their values; a field
// or value that gives no value for its item.
inline constexpr int kErrorEndOfRecords = 1003;
inline constexpr int kErrorBadField = 1004;

// What a list-directed value can get wrong besides its field.
enum class ValueProblem : std::uint8_t {
  None,
  QuotedNumber,     // quoted text for a number or logical item
  ZeroRepeat,       // 0*
  RepeatPastItems,  // r* with more values than items left
};

struct ReadOutcome {
  int number = 0;  // 0: the read succeeded; else 61, 62, 105, kErrorEndOfRecords or kErrorBadField
  FieldProblem field = FieldProblem::None;
  ValueProblem value = ValueProblem::None;
  std::int32_t item = -1;    // 0-based item in hand; -1 for none
  std::int32_t record = -1;  // 0-based record where it failed (the missing one for kErrorEndOfRecords)
  std::int32_t column = 0;   // 1-based column where the bad field begins; 0 for none
  std::string text;          // the bad field's characters that stand in the record (a copy: a quoted value
                             // is put together by the read, which is gone when the outcome is looked at)
  std::int32_t recordsBegun = 0;
};

}  // namespace qmr
