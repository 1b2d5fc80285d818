// The public interface of qmr::records (include/qmr/records.h) over the
// memory-backed writes: items become OutputItems, a failure becomes an Error
// that says what went wrong and where.
#include <qmr/records.h>

#include <array>
#include <cstring>
#include <limits>

#include "formats/format_text.h"
#include "record_area/run_time_error_numbers.h"
#include "records/memory_write.h"
#include "records/write_items.h"

namespace qmr {

namespace {

template <class T>
void Store(unsigned char* to, T value) {
  static_assert(sizeof(T) <= 16);
  std::memcpy(to, &value, sizeof value);
}

template <class T>
constexpr Item::Kind IntegerKind() {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
  if constexpr (sizeof(T) == 1) return Item::Kind::Int1;
  if constexpr (sizeof(T) == 2) return Item::Kind::Int2;
  if constexpr (sizeof(T) == 4) return Item::Kind::Int4;
  return Item::Kind::Int8;
}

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

const char* KindName(Item::Kind kind) {
  switch (kind) {
    case Item::Kind::Logical: return "bool";
    case Item::Kind::Int1: return "int8_t";
    case Item::Kind::Int2: return "int16_t";
    case Item::Kind::Int4: return "int32_t";
    case Item::Kind::Int8: return "int64_t";
    case Item::Kind::Real4: return "float";
    case Item::Kind::Real8: return "double";
    case Item::Kind::Real16: return "__float128";
    case Item::Kind::Character: break;
  }
  return "string";
}

// What each error number a write can end with means to a user.
const char* Meaning(int number) {
  switch (number) {
    case kErrorFormatKind: return "the item's type does not fit its edit descriptor";
    case kErrorFormatSyntax: return "the format cannot be executed";
    case kErrorOutputConversion: return "a value does not fit its field";
    case kErrorRecordOverflow: return "the record is longer than the record length";
    case kErrorFormatNoDataDescriptor: return "items remain but the format has no data edit descriptor";
    case kErrorInsufficientMemory: return "insufficient memory";
    case kErrorRecordLengthSyntax: return "the record length is not valid";
    default: break;
  }
  return "the write failed";
}

// Items of one call: the common few on the stack, more on the heap.
class OutputItems {
 public:
  OutputItems(const char* operation, std::span<const Item> items) {
    if (items.size() > small_.size()) heap_.resize(items.size());
    OutputItem* out = data();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      if (item.length() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw Error(std::string(operation) + ": item " + std::to_string(i) +
                        " is a string longer than 2147483647 characters",
                    0, 0, static_cast<std::int32_t>(i), -1);
      }
      out[i] =
          OutputItem{InternalKind(item.kind()), static_cast<std::int32_t>(item.length()), item.address()};
    }
  }
  const OutputItem* data() const { return heap_.empty() ? small_.data() : heap_.data(); }
  OutputItem* data() { return heap_.empty() ? small_.data() : heap_.data(); }

 private:
  std::array<OutputItem, 8> small_{};
  std::vector<OutputItem> heap_;
};

// A list-directed line of n + 1 characters must fit the line limit's 16 bits.
constexpr std::int32_t kRecordLengthBound = 65535;

MemoryRecordOptions InternalOptions(const char* operation, const Options& options) {
  if (options.recordLength < 0) {
    throw Error(std::string(operation) + ": the record length must be 0 (none) or more, not " +
                    std::to_string(options.recordLength),
                kErrorRecordLengthSyntax, 0, -1, -1);
  }
  // The run time's number for a length its line limit cannot hold (a unit
  // gets it for such a TROV_FMT_RECL); the words say which limit it is.
  if (options.recordLength >= kRecordLengthBound) {
    throw Error(std::string(operation) + ": the record length must be below " +
                    std::to_string(kRecordLengthBound) + ", not " + std::to_string(options.recordLength) +
                    " (error " + std::to_string(kErrorInsufficientMemory) + ")",
                kErrorInsufficientMemory, 0, -1, -1);
  }
  // Kinds are never taken by their size here: a caller's integer under F is
  // a mistake to report, not a real to read from its bits.
  return MemoryRecordOptions{options.recordLength, false};
}

[[noreturn]] void Throw(const char* operation, const MemoryWriteFailure& failure, std::span<const Item> items,
                        const Format* format) {
  std::string message = std::string(operation) + ": " + Meaning(failure.number) + " (error " +
                        std::to_string(failure.number) + ")";
  if (failure.item >= 0 && static_cast<std::size_t>(failure.item) < items.size()) {
    message += ", item " + std::to_string(failure.item) + " (" +
               KindName(items[static_cast<std::size_t>(failure.item)].kind()) + ")";
  }
  message += ", record " + std::to_string(failure.record);
  if (format != nullptr) message += ", format \"" + format->text() + "\"";
  throw Error(message, failure.number, 0, failure.item, failure.record);
}

}  // namespace

Error::Error(const std::string& message, int number, std::int32_t column, std::int32_t item,
             std::int32_t record)
    : std::runtime_error(message), number_(number), column_(column), item_(item), record_(record) {}

Format::Format(std::string_view text) : text_(text) {
  FormatCompilation compiled = CompileFormatText(text);
  if (!compiled.ok()) {
    throw Error("qmr::Format: " + compiled.message + " of \"" + text_ + "\"", kErrorFormatSyntax,
                compiled.column, -1, -1);
  }
  program_ = std::move(compiled.program);
}

Item::Item(bool value) noexcept : kind_(Kind::Logical) { value_[0] = value ? 1 : 0; }
Item::Item(signed char value) noexcept : kind_(IntegerKind<signed char>()) { Store(value_, value); }
Item::Item(short value) noexcept : kind_(IntegerKind<short>()) { Store(value_, value); }
Item::Item(int value) noexcept : kind_(IntegerKind<int>()) { Store(value_, value); }
Item::Item(long value) noexcept : kind_(IntegerKind<long>()) { Store(value_, value); }
Item::Item(long long value) noexcept : kind_(IntegerKind<long long>()) { Store(value_, value); }
Item::Item(float value) noexcept : kind_(Kind::Real4) { Store(value_, value); }
Item::Item(double value) noexcept : kind_(Kind::Real8) { Store(value_, value); }
Item::Item(__float128 value) noexcept : kind_(Kind::Real16) { Store(value_, value); }
Item::Item(const char* text) noexcept : Item(std::string_view(text)) {}
Item::Item(std::string_view text) noexcept
    : kind_(Kind::Character), length_(text.size()), text_(text.data()) {}
Item::Item(const std::string& text) noexcept : Item(std::string_view(text)) {}

std::vector<std::string> Write(const Format& format, std::span<const Item> items, const Options& options) {
  constexpr const char* kOperation = "qmr::Write";
  const MemoryRecordOptions memoryOptions = InternalOptions(kOperation, options);
  const OutputItems output(kOperation, items);
  std::vector<std::string> records;
  const MemoryWriteFailure failure =
      WriteFormattedRecords(format.program().data(), output.data(), items.size(), memoryOptions, records);
  if (failure) Throw(kOperation, failure, items, &format);
  return records;
}

std::vector<std::string> WriteList(std::span<const Item> items, const Options& options) {
  constexpr const char* kOperation = "qmr::WriteList";
  const MemoryRecordOptions memoryOptions = InternalOptions(kOperation, options);
  const OutputItems output(kOperation, items);
  std::vector<std::string> records;
  const MemoryWriteFailure failure = WriteListRecords(output.data(), items.size(), memoryOptions, records);
  if (failure) Throw(kOperation, failure, items, nullptr);
  return records;
}

}  // namespace qmr
