#include "records/memory_write.h"

#include <new>
#include <span>

#include "record_area/record_area.h"
#include "record_area/run_time_error_numbers.h"
#include "records/formatted_records.h"
#include "records/list_records.h"
#include "records/statement_options.h"

namespace qmr {

namespace {

// Collects each record as a string, without a terminator. Records are never
// held: each one arrives alone.
class MemorySink final : public RecordSink {
 public:
  explicit MemorySink(std::vector<std::string>& records) : RecordSink(*this), records_(records) {}
  RecordEnding Ending() const { return {}; }
  IoResult Take(const char* data, std::size_t size, std::span<const std::int32_t>) {
    try {
      records_.emplace_back(data, size);
    } catch (const std::bad_alloc&) {
      return {kErrorInsufficientMemory, 0};
    }
    return {};
  }

 private:
  std::vector<std::string>& records_;
};

// An area of the geometry the options give, as a unit's would be.
IoResult OpenArea(RecordArea& area, const MemoryRecordOptions& options) {
  RecordGeometry geometry = kDefaultGeometry;
  if (options.recordLength < 0) {
    return {kErrorRecordLengthSyntax, 0};
  }
  if (options.recordLength > 0) {
    if (IoResult result = GeometryForRecordLength(options.recordLength, geometry)) {
      return result;
    }
  }
  area.SetGeometry(geometry);
  return area.Open(geometry.recordBufferLength + kRecordTailRoom);
}

// Feeds the items to the statement one entry at a time, as a unit
// statement's calls do, and says where it failed.
template <class Writer>
MemoryWriteFailure Feed(Writer& writer, const OutputItem* items, std::size_t count) {
  IoResult result;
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

}  // namespace

MemoryWriteFailure WriteFormattedRecords(const std::uint8_t* program, const OutputItem* items,
                                         std::size_t count, const MemoryRecordOptions& options,
                                         std::vector<std::string>& records) {
  RecordArea area(RecordLock::None());
  if (IoResult result = OpenArea(area, options)) {
    return {result.number, -1, 0};
  }
  MemorySink sink(records);
  const std::uint32_t statementOptions =
      options.mapKindBySize ? kStatementOptions : kStatementOptions & ~kOptionMapKindBySize;
  FormattedRecordWriter writer(area, sink, program, statementOptions);
  // The program's options switch output conversion errors off: a value that
  // does not fit its field shows as asterisks, as in the report.
  return Feed(writer, items, count);
}

MemoryWriteFailure WriteListRecords(const OutputItem* items, std::size_t count,
                                    const MemoryRecordOptions& options, std::vector<std::string>& records) {
  RecordArea area(RecordLock::None());
  if (IoResult result = OpenArea(area, options)) {
    return {result.number, -1, 0};
  }
  MemorySink sink(records);
  ListRecordWriter writer(area, sink, kStatementOptions);
  return Feed(writer, items, count);
}

}  // namespace qmr
