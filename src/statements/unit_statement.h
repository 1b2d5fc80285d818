#pragma once
// UnitStatement: a write statement in progress on its unit, over either
// writer of the engine (FormattedRecordWriter, ListRecordWriter).
//
// Begin finds the unit (connecting it if needed), starts the writer on the
// unit's record area with the unit's sink and hands it the first item; each
// Transmit hands it one more. The item list's terminator 1 ends the
// statement. A failure is reported on the unit once, and the statement then
// transmits nothing more.
#include <cstdint>
#include <optional>
#include <utility>

#include "record_area/run_time_error_numbers.h"
#include "records/write_items.h"
#include "units/emit_record.h"
#include "units/output_unit.h"
#include "run/run_time_error.h"
#include "statements/statement_unit.h"

namespace qmr {

template <class Writer>
class UnitStatement {
 public:
  // The statement in progress. Statements never interleave, so one of each
  // kind is enough: the calls after Begin carry no unit.
  static UnitStatement& Current() { return current_; }

  // `writerArguments` follow the area and the sink in the writer's
  // constructor (the format program and the options, or the options).
  template <class... WriterArguments>
  void Begin(std::int32_t unitNumber, ItemList itemList, const void* itemAddress,
             WriterArguments&&... writerArguments) {
    writer_.reset();
    sink_.reset();
    state_ = {};
    OutputUnit* unit = UnitForStatement(unitNumber);
    if (unit == nullptr) {
      return;
    }
    state_.unit = unit;
    // Units here are always formatted and sequential, so the checks for
    // unformatted (257) and direct-access (259) connections have nothing to
    // find; a read-only unit fails before any text is placed.
    if (unit->readOnly) {
      FailStatement(state_, {kErrorReadOnly, 0});
      return;
    }
    sink_.emplace(*unit);
    writer_.emplace(unit->area, *sink_, std::forward<WriterArguments>(writerArguments)...);
    Transmit(itemList, itemAddress);
  }

  void Transmit(ItemList itemList, const void* itemAddress) {
    if (state_.unit == nullptr || state_.failed || !writer_) {
      return;
    }
    const ItemListEntry entry = ReadItemList(itemList, itemAddress);
    if (IoFailure failure =
            writer_->Take(entry.item ? &*entry.item : nullptr, entry.terminator == kEndOfStatement)) {
      FailStatement(state_, failure);
      return;
    }
    if (!writer_->Ended()) {
      return;
    }
    OutputUnit& unit = *state_.unit;
    state_.unit = nullptr;
    // A conversion error the writer kept back is reported last, so the
    // record it concerns is already out.
    if constexpr (requires(const Writer& w) { w.DeferredError(); }) {
      if (const int deferred = writer_->DeferredError(); deferred != 0) {
        state_.failed = true;
        FailIoStatement(unit.unitNumber, unit.fileName, deferred, 0);
      }
    }
  }

 private:
  static inline UnitStatement current_;

  StatementState state_;
  std::optional<UnitRecordSink> sink_;
  std::optional<Writer> writer_;
};

}  // namespace qmr
