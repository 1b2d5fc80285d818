/*
 * Runs a list-directed write statement over several calls through one shared statement. Begin
 * resets it, finds the unit, fails a read-only one, then builds a sink and writer over the unit's
 * area and passes on the first items. Transmit passes on later ones. Once the unit is cleared or
 * the statement is marked failed, later calls return at once.
 */
#include "records/list_write.h"

#include <optional>

#include "channels/emit_record.h"
#include "channels/output_unit.h"
#include "channels/run_time_error_numbers.h"
#include "records/list_records.h"
#include "records/statement_unit.h"
#include "records/write_items.h"

namespace qmr {

namespace {

// The statement in progress on its unit. Statements never interleave, so
// one is enough: the calls after Begin carry no unit.
struct Statement : StatementState {
  std::optional<UnitRecordSink> sink;
  std::optional<ListRecordWriter> writer;
};

Statement g_statement;

void Continue(ItemList itemList, const void* itemAddress) {
  Statement& s = g_statement;
  if (s.unit == nullptr || s.failed || !s.writer) {
    return;
  }
  const ItemListEntry entry = ReadItemList(itemList, itemAddress);
  if (IoResult result =
          s.writer->Take(entry.item ? &*entry.item : nullptr, entry.terminator == kEndOfStatement)) {
    FailStatement(s, result);
    return;
  }
  if (s.writer->Ended()) {
    // The writer has ended the statement, so clearing the unit makes any later Transmit do
    // nothing.
    s.unit = nullptr;
  }
}

}  // namespace

void ListWrite::Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                      const void* itemAddress) {
  Statement& s = g_statement;
  // The writer holds a reference to the sink, so it is destroyed before the sink.
  s.writer.reset();
  s.sink.reset();
  s.unit = nullptr;
  s.failed = false;
  OutputUnit* unit = UnitForStatement(unitNumber);
  if (unit == nullptr) {
    return;
  }
  s.unit = unit;
  if (unit->readOnly) {
    FailStatement(s, {kErrorReadOnly, 0});
    return;
  }
  s.sink.emplace(*unit);
  s.writer.emplace(unit->area, *s.sink, options);
  Continue(itemList, itemAddress);
}

void ListWrite::Transmit(ItemList itemList, const void* itemAddress) { Continue(itemList, itemAddress); }

}  // namespace qmr
