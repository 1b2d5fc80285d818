#include "records/formatted_write.h"

#include <optional>

#include "channels/emit_record.h"
#include "channels/output_unit.h"
#include "channels/run_time_error.h"
#include "channels/run_time_error_numbers.h"
#include "records/formatted_records.h"
#include "records/statement_unit.h"
#include "records/write_items.h"

namespace qmr {

namespace {

// The statement in progress on its unit. Statements never interleave, so
// one is enough: the calls after Begin carry no unit.
struct Statement : StatementState {
  std::optional<UnitRecordSink> sink;
  std::optional<FormattedRecordWriter> writer;
};

Statement g_statement;

void Continue(ItemList itemList, const void* itemAddress) {
  Statement& s = g_statement;
  if (s.unit == nullptr || s.failed || !s.writer) {
    return;
  }
  const ItemListEntry entry = ReadItemList(itemList, itemAddress);
  FormattedRecordWriter& writer = *s.writer;
  if (IoResult result =
          writer.Take(entry.item ? &*entry.item : nullptr, entry.terminator == kEndOfStatement)) {
    FailStatement(s, result);
    return;
  }
  if (writer.Ended()) {
    // A conversion error kept back until now is reported last, so the
    // record it concerns is already out.
    OutputUnit& unit = *s.unit;
    const int deferred = writer.DeferredError();
    s.unit = nullptr;
    if (deferred != 0) {
      s.failed = true;
      FailIoStatement(unit.unitNumber, unit.fileName, deferred, 0);
    }
  }
}

}  // namespace

void FormattedWrite::Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                           const void* itemAddress, const std::uint8_t* format) {
  Statement& s = g_statement;
  s.writer.reset();
  s.sink.reset();
  s.unit = nullptr;
  s.failed = false;
  OutputUnit* unit = UnitForStatement(unitNumber);
  if (unit == nullptr) {
    return;
  }
  s.unit = unit;
  // Units here are always formatted and sequential, so the checks for
  // unformatted (257) and direct-access (259) connections have nothing to
  // find; a read-only unit fails before any text is placed.
  if (unit->readOnly) {
    FailStatement(s, {kErrorReadOnly, 0});
    return;
  }
  s.sink.emplace(*unit);
  s.writer.emplace(unit->area, *s.sink, format, options);
  Continue(itemList, itemAddress);
}

void FormattedWrite::Transmit(ItemList itemList, const void* itemAddress) { Continue(itemList, itemAddress); }

}  // namespace qmr
