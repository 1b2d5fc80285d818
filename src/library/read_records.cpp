// The reading half of qmr::records' interface (include/qmr/read.h) over the
// engine's reads from records: the targets become InputItems, a failure an
// Error that says what went wrong and where.
#include <qmr/records.h>

#include <limits>
#include <memory>
#include <string>

#include "formats/format_text.h"
#include "library/library_items.h"
#include "record_area/run_time_error_numbers.h"
#include "records/formatted_reading.h"
#include "records/input_records.h"
#include "records/list_reading.h"
#include "records/read_outcome.h"
#include "records/straight_read.h"

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {

// Throw casts outcome.number straight to Errc, so each engine number a read can end with must
// equal its Errc value; these two are checked here, and the write-side numbers are checked in
// records.cpp.
static_assert(static_cast<int>(Errc::end_of_records) == kErrorEndOfRecords &&
              static_cast<int>(Errc::bad_field) == kErrorBadField);

namespace {

using namespace library_items;

// The items of one read, arrays spread into their elements: the common few
// on the stack, more in one allocation.
class InputItems {
 public:
  // A first pass sums the element counts so storage is chosen once: up to 16 items stay in small_,
  // more go into one heap array of exactly that size. The items are laid out flat in target order,
  // so index is a position across all targets, and that is the "item" an Error reports. For
  // example, targets of 3 int32s and then 2 strings give items 0–2 and 3–4.
  InputItems(const char* operation, std::span<const detail::ReadTarget> targets) {
    std::size_t total = 0;
    for (const detail::ReadTarget& target : targets) total += target.count;
    // make_unique_for_overwrite leaves the entries unset; the loops below assign each of the total
    // slots.
    if (total > std::size(small_.items)) heap_ = std::make_unique_for_overwrite<InputItem[]>(total);
    InputItem* out = data();
    std::size_t index = 0;
    for (const detail::ReadTarget& target : targets) {
      // A string target gets its existing buffer and its current size as the item's length.
      // Nothing here resizes it, so the engine sees exactly the characters the caller's string
      // already holds.
      if (target.kind == detail::ArgumentKind::Strings) {
        for (std::size_t i = 0; i < target.count; ++i, ++index) {
          std::string& text = static_cast<std::string*>(target.data)[i];
          // Lengths travel as int32, so a longer string throws invalid_argument with its flat
          // index before any record is touched.
          if (text.size() > kLongestString) {
            throw Error(std::string(operation) + ": item " + std::to_string(index) +
                            " is a string longer than " + std::to_string(kLongestString) + " characters",
                        Errc::invalid_argument, 0, static_cast<std::int32_t>(index), -1);
          }
          out[index] = InputItem{ItemKind::Character, static_cast<std::int32_t>(text.size()), text.data()};
        }
      } else {
        const ItemKind kind = ItemKindOf(target.kind);
        const std::size_t size = ElementSize(kind);
        auto* bytes = static_cast<unsigned char*>(target.data);
        // Element i of a numeric array lies i * ElementSize bytes in. For example, 3 Int4s give
        // data, data + 4 and data + 8. Numbers carry length 0.
        for (std::size_t i = 0; i < target.count; ++i, ++index) out[index] = InputItem{kind, 0, bytes + i * size};
      }
    }
    count_ = total;
  }
  // The heap array is used whenever one was allocated, so callers must go through data() and never
  // through small_.
  const InputItem* data() const { return heap_ ? heap_.get() : small_.items; }
  InputItem* data() { return heap_ ? heap_.get() : small_.items; }
  std::size_t size() const { return count_; }

 private:
  // The union keeps the 16 entries from being constructed with the object; only the first count_
  // are ever written or read.
  union Small {
    Small() {}
    InputItem items[16];
  } small_;
  std::unique_ptr<InputItem[]> heap_;
  std::size_t count_ = 0;
};

// For Text, count is the byte length of one text, while for the array forms it is the number of
// records.
InputRecords RecordsOf(const detail::RecordSource& source) {
  switch (source.form) {
    case detail::RecordSource::Form::StringViews:
      return InputRecords::FromViews(static_cast<const std::string_view*>(source.data), source.count);
    case detail::RecordSource::Form::Strings:
      return InputRecords::FromStrings(static_cast<const std::string*>(source.data), source.count);
    case detail::RecordSource::Form::Text: break;
  }
  return InputRecords::FromText(std::string_view(static_cast<const char*>(source.data), source.count));
}

// A value problem is checked before a field problem and wins when both are set. With neither set,
// the generic "gives no value" text is used. The field's text goes through Printable, so control
// bytes show as \xHH.
std::string FieldMeaning(const ReadOutcome& outcome) {
  const std::string field = "\"" + Printable(outcome.text) + "\"";
  switch (outcome.value) {
    case ValueProblem::QuotedNumber: return "the quoted value " + field + " is not a number or logical";
    case ValueProblem::ZeroRepeat: return "the repeat count of " + field + " is zero";
    case ValueProblem::RepeatPastItems: return "the repeat count is larger than the items left";
    case ValueProblem::None: break;
  }
  switch (outcome.field) {
    case FieldProblem::NotInteger: return "the field " + field + " is not an integer";
    case FieldProblem::IntegerRange: return "the field " + field + " is out of the item's range";
    case FieldProblem::NotBits: return "the field " + field + " is not digits of its base";
    case FieldProblem::BitsRange: return "the field " + field + " has more bits than the item";
    case FieldProblem::NotLogical: return "the field " + field + " is not a logical";
    case FieldProblem::NotReal: return "the field " + field + " is not a real number";
    case FieldProblem::None: break;
  }
  return "the field " + field + " gives no value";
}

std::string Meaning(const ReadOutcome& outcome) {
  switch (outcome.number) {
    case kErrorEndOfRecords: return "the records ran out";
    case kErrorBadField: return FieldMeaning(outcome);
    case kErrorFormatKind: return "the item's type does not fit its edit descriptor";
    case kErrorFormatSyntax: return "the format cannot be executed";
    case kErrorFormatNoDataDescriptor: return "items remain but the format has no data edit descriptor";
    default: break;
  }
  return "the read failed";
}

// The message reads "operation: meaning (error N)", then the item and its kind only when
// outcome.item indexes a real item, then the record, the column only when it is positive, and the
// format text when there is one.
[[noreturn]] void Throw(const char* operation, const ReadOutcome& outcome, const InputItems& items,
                        const detail::FormatReference* format) {
  std::string message =
      std::string(operation) + ": " + Meaning(outcome) + " (error " + std::to_string(outcome.number) + ")";
  if (outcome.item >= 0 && static_cast<std::size_t>(outcome.item) < items.size()) {
    message += ", item " + std::to_string(outcome.item) + " (" + KindName(items.data()[outcome.item].kind) + ")";
  }
  message += ", record " + std::to_string(outcome.record);
  if (outcome.column > 0) message += ", column " + std::to_string(outcome.column);
  if (format != nullptr) message += ", format \"" + Printable(format->text) + "\"";
  throw Error(message, static_cast<Errc>(outcome.number), outcome.column, outcome.item, outcome.record);
}

}  // namespace

// With no format the read is list-directed. A precompiled plain format first tries
// ReadPlainRecord, and only a negative result falls through to the full formatted read, which
// builds a fresh InputRecords and so starts again from the first record. The result is the number
// of records begun.
std::size_t detail::ReadRecords(const FormatReference* format, std::span<const ReadTarget> targets,
                                const RecordSource& source) {
  const char* operation = format != nullptr ? "qmr::Read" : "qmr::ReadList";
  InputItems items(operation, targets);
  ReadOutcome outcome;
  if (format == nullptr) {
    InputRecords records = RecordsOf(source);
    outcome = ReadListRecords(items.data(), items.size(), records);
  } else {
    if (format->program != nullptr && format->plainness == Plainness::plain) {
      InputRecords records = RecordsOf(source);
      const std::int32_t begun = ReadPlainRecord(format->program, items.data(), items.size(), records);
      if (begun >= 0) return static_cast<std::size_t>(begun);
    }
    // This vector owns a program compiled from the text when the reference carries none; it must
    // outlive the ReadFormattedRecords call below.
    std::vector<std::uint8_t> compiled;
    const std::uint8_t* program = format->program;
    if (program == nullptr) {
      FormatCompilation compilation = CompileFormatText(format->text);
      if (!compilation.ok()) {
        throw Error(std::string(operation) + ": " + Printable(compilation.message) + " of \"" +
                        Printable(format->text) + "\"",
                    Errc::format_text, compilation.column, -1, -1);
      }
      compiled = std::move(compilation.program);
      program = compiled.data();
    }
    // This check runs after compiling, so a malformed format reports its compile error first. A
    // column of zero means the format has no literal text.
    if (const std::size_t column = detail::LiteralTextColumn(format->text); column != 0) {
      throw Error(std::string(operation) + ": literal text cannot be read at column " + std::to_string(column) +
                      " of \"" + Printable(format->text) + "\"",
                  Errc::format_text, static_cast<std::int32_t>(column), -1, -1);
    }
    InputRecords records = RecordsOf(source);
    outcome = ReadFormattedRecords(program, items.data(), items.size(), records);
  }
  // A number of 0 means the read succeeded.
  if (outcome.number != 0) Throw(operation, outcome, items, format);
  return static_cast<std::size_t>(outcome.recordsBegun);
}

// This reads one number with no InputItems. The result of ReadPlainRecord is returned unchanged,
// negative included, so the caller decides what a failed plain read leads to.
std::ptrdiff_t detail::ReadPlainNumber(const std::uint8_t* program, ArgumentKind kind, void* item,
                                      const void* records, std::size_t count, RecordSource::Form form) {
  const InputItem input{ItemKindOf(kind), 0, item};
  InputRecords source = RecordsOf(RecordSource{records, count, form});
  return ReadPlainRecord(program, &input, 1, source);
}

}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr
