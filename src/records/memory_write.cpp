#include "records/memory_write.h"

#include <new>
#include <span>

#include "record_area/record_area.h"
#include "record_area/run_time_error_numbers.h"
#include "records/formatted_records.h"
#include "records/list_records.h"
#include "records/statement_options.h"
#include "records/straight_record.h"

namespace qmr {

namespace {

// Hands each record, without a terminator, to the caller's receiver.
// Records are never held: each one arrives alone, as soon as it is finished.
class ReceiverSink final : public RecordSink {
 public:
  explicit ReceiverSink(RecordReceiver receiver) : RecordSink(*this), receiver_(receiver) {}
  RecordEnding Ending() const { return {}; }
  IoFailure Take(const char* data, std::size_t size, std::span<const std::int32_t>) {
    receiver_.take(receiver_.context, data, size);
    return {};
  }

 private:
  RecordReceiver receiver_;
};

// Bytes of the caller's stack that hold the record area of a write into
// memory as long as its records stay short: the 134 columns of the default
// area and its tail room, with room to grow into.
constexpr std::size_t kInitialAreaBytes = 512;

// An area of the geometry the options give, as a unit's would be, with the
// options' cap on what it may emit.
IoFailure OpenArea(RecordArea& area, const MemoryRecordOptions& options, std::span<char> initial) {
  RecordGeometry geometry = kDefaultGeometry;
  if (options.recordLength < 0) {
    return {kErrorRecordLengthSyntax, 0};
  }
  if (options.recordLength > 0) {
    if (IoFailure failure = GeometryForRecordLength(options.recordLength, geometry)) {
      return failure;
    }
  }
  area.SetGeometry(geometry);
  area.LimitOutput(options.maxBytes, options.terminatorLength, kErrorOutputLimit);
  return area.Open(geometry.recordBufferLength + kRecordTailRoom, initial);
}

// A record length the geometry of a unit can take is below this.
constexpr std::int32_t kRecordLengthBound = 65535;

std::uint32_t StatementOptionsOf(const MemoryRecordOptions& options) {
  return options.mapKindBySize ? kStatementOptions : kStatementOptions & ~kOptionMapKindBySize;
}

// Hands the items to a list-directed statement one entry at a time, as a
// unit statement's calls do, and says where it failed.
MemoryWriteFailure Feed(ListRecordWriter& writer, const OutputItem* items, std::size_t count) {
  IoFailure result;
  std::int32_t failedItem = -1;
  if (count == 0) {
    result = writer.Take(nullptr, true);
  }
  for (std::size_t i = 0; i < count && !result; ++i) {
    result = writer.Take(&items[i], i + 1 == count);
    failedItem = static_cast<std::int32_t>(i);
  }
  if (!result) {
    return {};
  }
  return {result.number, writer.FailedOnItem() ? failedItem : -1, writer.RecordsEmitted()};
}

// A formatted statement takes them all at once, as the same calls would.
MemoryWriteFailure Feed(FormattedRecordWriter& writer, const OutputItem* items, std::size_t count) {
  const IoFailure result = writer.Take(items, count, true);
  if (!result) {
    return {};
  }
  return {result.number, writer.FailedOnItem() ? static_cast<std::int32_t>(writer.FailedItem()) : -1,
          writer.RecordsEmitted()};
}

// Appends each record to a vector of strings.
struct StringsReceiver {
  explicit StringsReceiver(std::vector<std::string>& into) : records(into), before(into.size()) {}
  RecordReceiver Receiver() {
    return {&records, [](void* context, const char* data, std::size_t size) {
              static_cast<std::vector<std::string>*>(context)->emplace_back(data, size);
            }};
  }
  MemoryWriteFailure OutOfMemory() const {
    return {kErrorInsufficientMemory, -1, static_cast<std::int32_t>(records.size() - before)};
  }
  std::vector<std::string>& records;
  std::size_t before;
};

}  // namespace

MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, const OutputItem* items,
                                         std::size_t count, const MemoryRecordOptions& options,
                                         RecordReceiver receiver) {
  return WriteFormattedRecords(program, detail::Plainness::unknown, items, count, options, receiver);
}

MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, detail::Plainness plainness,
                                         const OutputItem* items, std::size_t count,
                                         const MemoryRecordOptions& options, RecordReceiver receiver) {
  // Most writes of a library call are one record of plain fields: the walk,
  // the area and its blanking would cost more than the fields themselves.
  // Its record goes on only when the walk's would, with no failure: within
  // the record length and the cap, neither reached.
  if (plainness != detail::Plainness::not_plain && options.recordLength >= 0 &&
      options.recordLength < kRecordLengthBound) {
    char record[kStraightRecordBuffer];
    const std::uint32_t statementOptions = StatementOptionsOf(options);
    const std::int32_t length =
        plainness == detail::Plainness::plain
            ? MakePlainRecord(program, items, count, statementOptions, record)
            : MakeStraightRecord(program, items, count, statementOptions, record);
    if (length >= 0 && (options.recordLength == 0 || length < options.recordLength) &&
        std::uint64_t{static_cast<std::uint32_t>(length)} + options.terminatorLength < options.maxBytes) {
      receiver.take(receiver.context, record, static_cast<std::size_t>(length));
      return {};
    }
  }
  return WriteFormattedRecordsByWalk(program, items, count, options, receiver);
}

MemoryWriteFailure WriteFormattedRecordsByWalk(const std::uint8_t* program, const OutputItem* items,
                                               std::size_t count, const MemoryRecordOptions& options,
                                               RecordReceiver receiver) {
  char initial[kInitialAreaBytes];
  RecordArea area(RecordLock::None());
  if (IoFailure failure = OpenArea(area, options, initial)) {
    return {failure.number, -1, 0};
  }
  ReceiverSink sink(receiver);
  FormattedRecordWriter writer(area, sink, program, StatementOptionsOf(options));
  // The program's options switch output conversion errors off: a value that
  // does not fit its field shows as asterisks, as in the report.
  return Feed(writer, items, count);
}

MemoryWriteFailure WriteListRecords(const OutputItem* items, std::size_t count,
                                    const MemoryRecordOptions& options, RecordReceiver receiver) {
  char initial[kInitialAreaBytes];
  RecordArea area(RecordLock::None());
  if (IoFailure failure = OpenArea(area, options, initial)) {
    return {failure.number, -1, 0};
  }
  ReceiverSink sink(receiver);
  ListRecordWriter writer(area, sink, kStatementOptions);
  return Feed(writer, items, count);
}

MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, const OutputItem* items,
                                         std::size_t count, const MemoryRecordOptions& options,
                                         std::vector<std::string>& records) {
  StringsReceiver strings(records);
  try {
    return WriteFormattedRecords(program, items, count, options, strings.Receiver());
  } catch (const std::bad_alloc&) {
    return strings.OutOfMemory();
  }
}

MemoryWriteFailure WriteListRecords(const OutputItem* items, std::size_t count,
                                    const MemoryRecordOptions& options, std::vector<std::string>& records) {
  StringsReceiver strings(records);
  try {
    return WriteListRecords(items, count, options, strings.Receiver());
  } catch (const std::bad_alloc&) {
    return strings.OutOfMemory();
  }
}

}  // namespace qmr
