/*
 * Reads the items' values from successive input records under a compiled format program.
 * FormattedReader steps a FormatCursor through the program and begins a record at the start, at
 * "/" and at the format's end. Column moves only shift its column. Each data edit descriptor is
 * planned by PlanFormattedField, exactly as a write plans it, and its columns are handed to
 * ReadPlannedField. Any failure fills the ReadOutcome with its error number, item index and
 * record, and a bad field also records the problem, its 1-based column and its text.
 */
#include "records/formatted_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "formats/format_cursor.h"
#include "formats/format_program.h"
#include "formats/real_edit_arguments.h"
#include "record_area/run_time_error_numbers.h"
#include "records/formatted_field.h"
#include "records/read_fields.h"

namespace qmr {

namespace {

// Bits per digit of the bit-pattern descriptors: 1 for BFirst and the two categories after it, 3
// for OFirst and 4 for ZFirst with one after each, 0 for every other category; a Z field of "FF"
// thus reads 4 bits per digit.
int Log2BaseOf(FormatCategory category) {
  const auto c = static_cast<int>(category);
  if (c >= static_cast<int>(FormatCategory::BFirst) && c < static_cast<int>(FormatCategory::BFirst) + 3) return 1;
  if (c >= static_cast<int>(FormatCategory::OFirst) && c < static_cast<int>(FormatCategory::OFirst) + 2) return 3;
  if (c >= static_cast<int>(FormatCategory::ZFirst) && c < static_cast<int>(FormatCategory::ZFirst) + 2) return 4;
  return 0;
}

// The descriptors that only change the column and read nothing.
bool IsMove(FormatCategory category) {
  return category == FormatCategory::SkipColumns || category == FormatCategory::Tab ||
         category == FormatCategory::TabLeft || category == FormatCategory::TabRight ||
         category == FormatCategory::ColumnMoves;
}

// Aw into an item of `length` characters: the rightmost `length` of the w
// columns when w is larger, else the w columns and blanks after them. The
// columns past the record's end are blanks.
void FillCharacters(char* item, std::int64_t length, std::string_view field, std::int64_t width) {
  // Example: width 5 into an item of length 3 from "abcde" gives from = 2, taken = 3, item "cde";
  // width 2 into length 4 from "a" gives "a" plus three blanks.
  const std::int64_t from = width > length ? width - length : 0;
  const std::int64_t taken = std::min(width, length);
  for (std::int64_t i = 0; i < taken; ++i) {
    const std::int64_t at = from + i;
    item[i] = at < static_cast<std::int64_t>(field.size()) ? field[static_cast<std::size_t>(at)] : ' ';
  }
  if (taken < length) std::memset(item + taken, ' ', static_cast<std::size_t>(length - taken));
}

// Clamps to the int32 maximum, since a column may stand as far as kColumnPositionBound.
std::int32_t Narrow(std::int64_t value) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

class FormattedReader {
 public:
  explicit FormattedReader(InputRecords& records) : records_(records) {}

  ReadOutcome Run(const std::uint8_t* program, const InputItem* items, std::size_t count) {
    // With no record to begin, the failing item is the first one, or -1 when the list is empty.
    if (!Begin()) return EndOfRecords(count > 0 ? 0 : -1);
    ResetFormatCursor(cursor_, program);
    std::size_t next = 0;
    const auto itemInHand = [&]() { return next < count ? static_cast<std::int32_t>(next) : -1; };
    for (;;) {
      // A repeat count above 1 reuses the current descriptor without stepping the walk, but still
      // counts a step.
      if (cursor_.repeatLeft >= 2) {
        --cursor_.repeatLeft;
        ++cursor_.steps;
      } else {
        // The column and the count of records begun are what the walk compares to tell a group
        // pass that changed nothing.
        cursor_.recordMark[0] = static_cast<std::uint64_t>(column_);
        cursor_.recordMark[1] = static_cast<std::uint64_t>(begun_);
        if (!StepFormatWalk(cursor_)) return Failure(kErrorFormatSyntax, itemInHand());
      }
      const FormatCategory category = cursor_.current.category;
      const bool data = IsDataEditDescriptor(category);
      // Once every item has a value, "/" and moves still run up to the next data descriptor, ":"
      // or the format's end, where the outcome is returned with no error number set.
      if (next == count && (data || category == FormatCategory::FormatEnd || category == FormatCategory::Colon)) {
        outcome_.recordsBegun = begun_;
        return std::move(outcome_);
      }
      if (data) {
        // ReadItem has already filled outcome_ on failure.
        if (!ReadItem(items[next], static_cast<std::int32_t>(next))) return std::move(outcome_);
        ++next;
        continue;
      }
      switch (category) {
        case FormatCategory::Slash:
          if (!Begin()) return EndOfRecords(itemInHand());
          break;
        case FormatCategory::FormatEnd:
          // A format end reached before any data edit descriptor fails instead of beginning
          // another record.
          if (!cursor_.dataDescriptorMet) return Failure(kErrorFormatNoDataDescriptor, itemInHand());
          if (!Begin()) return EndOfRecords(itemInHand());
          break;
        case FormatCategory::Colon: break;
        default:
          if (!IsMove(category)) return Failure(kErrorFormatSyntax, itemInHand());  // text, Q, "$"
          // Past the bound every column reads as blank alike: the position
          // stays there, where the next move's sum cannot overflow.
          column_ = std::min(cursor_.move.From(column_), kColumnPositionBound);
          break;
      }
    }
  }

 private:
  bool Begin() {
    if (!records_.Next(&record_)) return false;
    ++begun_;
    column_ = 0;
    return true;
  }

  // The record is the 0-based index of the one in hand, -1 if none was begun.
  ReadOutcome Failure(int number, std::int32_t item) {
    outcome_.number = number;
    outcome_.item = item;
    outcome_.record = begun_ - 1;
    outcome_.recordsBegun = begun_;
    return std::move(outcome_);
  }

  ReadOutcome EndOfRecords(std::int32_t item) {
    // The record reported is the one that could not be begun, one past the last read.
    Failure(kErrorEndOfRecords, item);
    outcome_.record = begun_;
    return std::move(outcome_);
  }

  bool BadField(FieldProblem problem, std::int32_t index, std::int64_t fieldColumn, std::string_view field) {
    Failure(kErrorBadField, index);
    outcome_.field = problem;
    // Columns are reported 1-based.
    outcome_.column = Narrow(fieldColumn + 1);
    outcome_.text.assign(field);
    return false;
  }

  bool ReadItem(const InputItem& item, std::int32_t index) {
    const FormatItem& descriptor = cursor_.current;
    const FormattedFieldPlan plan =
        PlanFormattedField(descriptor, OutputItem{item.kind, item.length, item.address}, 0);
    if (plan.error != 0) {
      Failure(plan.error, index);
      return false;
    }
    const std::int64_t width = plan.width;
    const std::int64_t fieldColumn = column_;
    const auto size = static_cast<std::int64_t>(record_.size());
    // The field is cut at the record's end: a record of 5 characters read at column 3 with width 4
    // gives 2 characters, and a field starting at or past the end is empty; ReadPlannedField reads
    // what is missing as blanks.
    const std::string_view field =
        fieldColumn < size ? record_.substr(static_cast<std::size_t>(fieldColumn),
                                            static_cast<std::size_t>(std::min(width, size - fieldColumn)))
                           : std::string_view();
    // The column advances by the full width even when the record was shorter.
    column_ = std::min(column_ + width, kColumnPositionBound);
    const FieldProblem problem = ReadPlannedField(plan, descriptor, item, field, cursor_);
    if (problem != FieldProblem::None) return BadField(problem, index, fieldColumn, field);
    return true;
  }

  InputRecords& records_;
  FormatCursor cursor_;
  std::string_view record_;
  std::int64_t column_ = 0;
  std::int32_t begun_ = 0;
  ReadOutcome outcome_;
};

}  // namespace

// Each kind stores into the item only when its field read without a problem, so a bad field leaves
// the item as it was.
FieldProblem ReadPlannedField(const FormattedFieldPlan& plan, const FormatItem& descriptor, const InputItem& item,
                              std::string_view field, const FormatCursor& cursor) {
  FieldProblem problem = FieldProblem::None;
  switch (plan.edit) {
    case FieldEdit::Characters:
      FillCharacters(static_cast<char*>(item.address), item.length, field, plan.width);
      break;
    case FieldEdit::Integer: {
      std::int64_t value = 0;
      problem = ReadIntegerField(field, cursor.blank, plan.valueBytes, &value);
      if (problem == FieldProblem::None) StoreInteger(item.address, plan.valueBytes, value);
      break;
    }
    case FieldEdit::Bits: {
      uint128 bits = 0;
      problem = ReadBitsField(field, cursor.blank, Log2BaseOf(descriptor.category), plan.valueBytes, &bits);
      if (problem == FieldProblem::None) StoreBits(item.address, plan.valueBytes, bits);
      break;
    }
    case FieldEdit::Logical: {
      bool value = false;
      problem = ReadLogicalField(field, &value);
      // A logical is stored as one byte.
      if (problem == FieldProblem::None) std::memcpy(item.address, &value, 1);
      break;
    }
    case FieldEdit::Real: {
      NumericInputModes modes;
      modes.blank = cursor.blank;
      modes.decimal = cursor.decimal;
      modes.scaleFactor = cursor.scaleFactor;
      modes.rounding = InputRounding(cursor.rounding);
      RealValue value;
      problem = ReadRealField(field, descriptor.digits, modes, plan.realKind, &value);
      if (problem == FieldProblem::None) StoreReal(item.address, value);
      break;
    }
  }
  return problem;
}

// One reader, with its own cursor and outcome, serves each call.
ReadOutcome ReadFormattedRecords(const std::uint8_t* program, const InputItem* items, std::size_t count,
                                 InputRecords& records) {
  FormattedReader reader(records);
  return reader.Run(program, items, count);
}

}  // namespace qmr
