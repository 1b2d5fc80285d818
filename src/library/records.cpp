// The public interface of qmr::records (include/qmr/records.h) over the
// engine's memory writes: the arguments become OutputItems, records go to
// the caller's receiver, a failure becomes an Error that says what went
// wrong and where.
#include <qmr/records.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "formats/format_text.h"
#include "record_area/run_time_error_numbers.h"
#include "records/memory_write.h"
#include "library/library_items.h"
#include "records/write_items.h"

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {

// Throw casts failure.number straight to Errc, so each engine number a write can end with must
// equal its Errc value.
static_assert(static_cast<int>(Errc::out_of_memory) == kErrorInsufficientMemory &&
              static_cast<int>(Errc::item_kind) == kErrorFormatKind &&
              static_cast<int>(Errc::format_text) == kErrorFormatSyntax &&
              static_cast<int>(Errc::record_too_long) == kErrorRecordOverflow &&
              static_cast<int>(Errc::no_data_edit_descriptor) == kErrorFormatNoDataDescriptor &&
              static_cast<int>(Errc::output_limit) == kErrorOutputLimit);

namespace {

using namespace library_items;

// A list-directed line of n + 1 characters must fit the line limit's 16 bits.
constexpr std::int32_t kRecordLengthBound = 65535;

// This mirrors ItemKindOf for the public Item kinds; Character and anything unmatched become
// Character.
ItemKind InternalKind(Item::Kind kind) {
  switch (kind) {
    case Item::Kind::Logical: return ItemKind::Logical1;
    case Item::Kind::Int1: return ItemKind::Int1;
    case Item::Kind::Int2: return ItemKind::Int2;
    case Item::Kind::Int4: return ItemKind::Int4;
    case Item::Kind::Int8: return ItemKind::Int8;
    case Item::Kind::Real4: return ItemKind::Real4;
    case Item::Kind::Real8: return ItemKind::Real8;
    case Item::Kind::Real16: return ItemKind::Real16;
    case Item::Kind::Character: break;
  }
  return ItemKind::Character;
}

// What each error number a write can end with means to a user.
std::string Meaning(int number, const Options& options) {
  // Record overflow names the record length when one was set; with recordLength 0 the limit is the
  // run time's own. The output limit quotes Options::maxBytes.
  switch (number) {
    case kErrorFormatKind: return "the item's type does not fit its edit descriptor";
    case kErrorFormatSyntax: return "the format cannot be executed";
    case kErrorRecordOverflow:
      if (options.recordLength > 0) {
        return "the record is longer than the record length (" + std::to_string(options.recordLength) + ")";
      }
      return "the record is longer than any record the run time can hold";
    case kErrorFormatNoDataDescriptor: return "items remain but the format has no data edit descriptor";
    case kErrorInsufficientMemory: return "insufficient memory";
    case kErrorOutputLimit:
      return "the records would pass Options::maxBytes (" + std::to_string(options.maxBytes) + " bytes)";
    default: break;
  }
  return "the write failed";
}

// Errors about arguments carry column 0 and record -1. Item is -1 when the fault lies in the
// options rather than in one item.
[[noreturn]] void InvalidArgument(const char* operation, const std::string& what, std::int32_t item) {
  throw Error(std::string(operation) + ": " + what, Errc::invalid_argument, 0, item, -1);
}

// A null pointer throws here before anything reads through it. The CStrings path passes length 0
// for null, so the null check fires rather than strlen.
OutputItem Character(const char* operation, const char* text, std::size_t length, std::size_t index) {
  if (text == nullptr) {
    InvalidArgument(operation, "item " + std::to_string(index) + " is a null const char*",
                    static_cast<std::int32_t>(index));
  }
  if (length > kLongestString) {
    InvalidArgument(operation,
                    "item " + std::to_string(index) + " is a string longer than " +
                        std::to_string(kLongestString) + " characters",
                    static_cast<std::int32_t>(index));
  }
  return OutputItem{ItemKind::Character, static_cast<std::int32_t>(length), text};
}

// The items of one call, arrays spread into their elements: the common few
// on the stack, more in one allocation.
class OutputItems {
 public:
  // A Text argument counts as one item whatever its count, because there count is the text's
  // length; every other kind adds count items. For example, a Text of 5 characters followed by 3
  // doubles gives total 4: item 0 is the text with length 5, and items 1–3 lie at byte offsets 0,
  // 8 and 16.
  OutputItems(const char* operation, std::span<const detail::Argument> arguments) {
    std::size_t total = 0;
    for (const detail::Argument& argument : arguments) {
      total += argument.kind == detail::ArgumentKind::Text ? 1 : argument.count;
    }
    if (total > std::size(small_.items)) {
      heap_ = std::make_unique_for_overwrite<OutputItem[]>(total);
    }
    OutputItem* out = data();
    std::size_t index = 0;
    for (const detail::Argument& argument : arguments) {
      using enum detail::ArgumentKind;
      switch (argument.kind) {
        case Text:
          out[index] = Character(operation, static_cast<const char*>(argument.data), argument.count, index);
          ++index;
          break;
        case CStrings:
          for (std::size_t i = 0; i < argument.count; ++i, ++index) {
            const char* text = static_cast<const char* const*>(argument.data)[i];
            // strlen is only called on a non-null pointer; Character then rejects the null one
            // with its index.
            out[index] = Character(operation, text, text == nullptr ? 0 : std::strlen(text), index);
          }
          break;
        case StringViews:
          for (std::size_t i = 0; i < argument.count; ++i, ++index) {
            const std::string_view text = static_cast<const std::string_view*>(argument.data)[i];
            out[index] = Character(operation, text.data(), text.size(), index);
          }
          break;
        case Strings:
          for (std::size_t i = 0; i < argument.count; ++i, ++index) {
            const std::string& text = static_cast<const std::string*>(argument.data)[i];
            out[index] = Character(operation, text.data(), text.size(), index);
          }
          break;
        case Items:
          for (std::size_t i = 0; i < argument.count; ++i, ++index) {
            const Item& item = static_cast<const Item*>(argument.data)[i];
            // A Character Item carries its own length and is checked like any string. Other kinds
            // pass their address with length 0.
            if (item.kind() == Item::Kind::Character) {
              out[index] = Character(operation, static_cast<const char*>(item.address()), item.length(), index);
            } else {
              out[index] = OutputItem{InternalKind(item.kind()), 0, item.address()};
            }
          }
          break;
        // Numeric arrays step through their elements by ElementSize, with each element becoming
        // one item.
        default: {
          const ItemKind kind = ItemKindOf(argument.kind);
          const std::size_t size = ElementSize(kind);
          const auto* bytes = static_cast<const unsigned char*>(argument.data);
          for (std::size_t i = 0; i < argument.count; ++i, ++index) {
            out[index] = OutputItem{kind, 0, bytes + i * size};
          }
          break;
        }
      }
    }
    count_ = total;
  }
  // The heap array is used whenever one was allocated; only the first count_ entries are set.
  const OutputItem* data() const { return heap_ ? heap_.get() : small_.items; }
  OutputItem* data() { return heap_ ? heap_.get() : small_.items; }
  std::size_t size() const { return count_; }

 private:
  // Left as it is until written: only the items of the call are set.
  union Small {
    Small() {}
    OutputItem items[16];
  } small_;
  std::unique_ptr<OutputItem[]> heap_;
  std::size_t count_ = 0;
};

// This is the cold path of InternalOptions. An out-of-range recordLength is reported first;
// otherwise the only remaining cause is a terminator longer than uint32 can count.
[[noreturn, gnu::cold, gnu::noinline]] void InvalidOptions(const char* operation, const Options& options) {
  // recordLength 0 means no limit, and 1 to 65534 is accepted; 65535 and negatives are rejected.
  if (options.recordLength < 0 || options.recordLength >= kRecordLengthBound) {
    InvalidArgument(operation,
                    "Options::recordLength must be 0 (none) or from 1 to " +
                        std::to_string(kRecordLengthBound - 1) + ", not " + std::to_string(options.recordLength),
                    -1);
  }
  InvalidArgument(operation, "Options::terminator is longer than 4294967295 bytes", -1);
}

// The options are checked before any item is looked at, so bad options throw before a record
// reaches the receiver. Only the terminator's length is passed on, clamped below: "\r\n" counts 2
// and an empty terminator counts 1.
MemoryRecordOptions InternalOptions(const char* operation, const Options& options) {
  if (options.recordLength < 0 || options.recordLength >= kRecordLengthBound ||
      options.terminator.size() > std::numeric_limits<std::uint32_t>::max()) {
    InvalidOptions(operation, options);
  }
  MemoryRecordOptions internal;
  internal.recordLength = options.recordLength;
  // Kinds are never taken by their size here: a caller's integer under F is
  // a mistake to report, not a real to read from its bits.
  internal.mapKindBySize = false;
  internal.maxBytes = options.maxBytes;
  // Each record counts at least one byte, so that a format of empty records
  // ("(2000000000/)") is bounded under an empty terminator too.
  internal.terminatorLength = std::max<std::uint32_t>(static_cast<std::uint32_t>(options.terminator.size()), 1);
  return internal;
}

// This is the write counterpart of the read-side Throw. It carries no column (0 in the Error), and
// the item part appears only when failure.item indexes one of the count items.
[[noreturn]] void Throw(const char* operation, const MemoryWriteFailure& failure, const OutputItem* items,
                        std::size_t count, const Options& options, const detail::FormatReference* format) {
  std::string message = std::string(operation) + ": " + Meaning(failure.number, options) + " (error " +
                        std::to_string(failure.number) + ")";
  if (failure.item >= 0 && static_cast<std::size_t>(failure.item) < count) {
    message += ", item " + std::to_string(failure.item) + " (" + KindName(items[failure.item].kind) + ")";
  }
  message += ", record " + std::to_string(failure.record);
  if (format != nullptr) message += ", format \"" + Printable(format->text) + "\"";
  throw Error(message, static_cast<Errc>(failure.number), 0, failure.item, failure.record);
}

// On failure the compiler's column goes into the Error, and both the message and the text pass
// through Printable.
std::vector<std::uint8_t> Compiled(const char* operation, std::string_view text) {
  FormatCompilation compiled = CompileFormatText(text);
  if (!compiled.ok()) {
    throw Error(std::string(operation) + ": " + Printable(compiled.message) + " of \"" + Printable(text) + "\"",
                Errc::format_text, compiled.column, -1, -1);
  }
  return std::move(compiled.program);
}

}  // namespace

Error::Error(const std::string& message, Errc code, std::int32_t column, std::int32_t item, std::int32_t record)
    : std::runtime_error(message), code_(code), column_(column), item_(item), record_(record) {}

// The text is compiled once here and reused by every write and read that takes this Format.
// plainness_ is computed from program_, so program_ must be initialized before it.
Format::Format(std::string_view text)
    : text_(text), program_(Compiled("qmr::Format", text)), plainness_(detail::PlainnessOf(program_.data())) {}

namespace {

// A write of any items: arrays spread into their elements, strings checked.
// Out of line: its list of items would weigh on the call of one number.
[[gnu::noinline]] void WriteItems(const char* operation, const MemoryRecordOptions& internal,
                                  const Options& options, const detail::FormatReference* format,
                                  std::span<const detail::Argument> arguments, qmr::RecordReceiver receiver) {
  // There are three paths: list-directed with no format, a precompiled program with its plainness,
  // or a program compiled from the text for this call alone. In the last case the program vector
  // lives until the write returns.
  const OutputItems items(operation, arguments);
  MemoryWriteFailure failure;
  if (format == nullptr) {
    failure = WriteListRecords(items.data(), items.size(), internal, receiver);
  } else if (format->program != nullptr) {
    failure = WriteFormattedRecords(format->program, format->plainness, items.data(), items.size(), internal,
                                    receiver);
  } else {
    const std::vector<std::uint8_t> program = Compiled(operation, format->text);
    failure = WriteFormattedRecords(program.data(), items.data(), items.size(), internal, receiver);
  }
  // The failure converts to true only when the write ended with an error number.
  if (failure) Throw(operation, failure, items.data(), items.size(), options, format);
}

}  // namespace

// The options are validated before anything else. The shortcut below takes exactly one argument
// holding one numeric element under a precompiled format: a single stack OutputItem, with no
// string checks because numbers carry none. Everything else, including list writes, arrays,
// strings and formats given as text, goes through WriteItems.
void detail::WriteRecords(const Options& options, const FormatReference* format,
                          std::span<const Argument> arguments, RecordReceiver receiver) {
  const char* operation = format != nullptr ? "qmr::Write" : "qmr::WriteList";
  const MemoryRecordOptions internal = InternalOptions(operation, options);
  const qmr::RecordReceiver engineReceiver{receiver.context, receiver.take};
  // One number under a compiled format, the most common call, needs no
  // list of items.
  if (format != nullptr && format->program != nullptr && arguments.size() == 1 && arguments[0].count == 1 &&
      IsNumber(arguments[0].kind)) {
    const OutputItem item{ItemKindOf(arguments[0].kind), 0, arguments[0].data};
    const MemoryWriteFailure failure =
        WriteFormattedRecords(format->program, format->plainness, &item, 1, internal, engineReceiver);
    if (failure) Throw(operation, failure, &item, 1, options, format);
    return;
  }
  WriteItems(operation, internal, options, format, arguments, engineReceiver);
}

}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr
