#pragma once
// FormattedRecordWriter: the execution of one formatted write statement on
// a record area: the walk of the format program, the items, "/", ":",
// format reversion, column moves, literal text and the placement of each
// field. It holds the statement's whole state and knows no unit: the unit
// statement (formatted_write.h) and the write into memory (memory_write.h)
// run it on the area they have.
//
// The items come one entry of the item list at a time, as the statement's
// calls bring them: Take(item, last) with each item, or with none (a list
// without items, or a call that brings only the terminator). An entry
// without `last` keeps the descriptor it stopped at for the next one. A
// caller that has several items at once (a write into memory) hands them
// over together: Take(items, count, last) writes exactly what `count` calls
// of one item each would, with the same bound on the walk and the same
// failures, without stopping between them.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "editing/edit_request.h"
#include "formats/format_cursor.h"
#include "formats/real_edit_arguments.h"
#include "record_area/io_failure.h"
#include "record_area/record_area.h"
#include "records/formatted_field.h"
#include "records/write_items.h"

namespace qmr {

class FormattedRecordWriter {
 public:
  // Starts the statement: the first record begun, the walk at the start of
  // `program`. `options` are the statement's option bits.
  FormattedRecordWriter(RecordArea& area, RecordSink& sink, const std::uint8_t* program,
                        std::uint32_t options);

  // Runs the statement up to the descriptor that needs the next item or, with
  // `last`, to its end, which emits the record in progress. Returns the
  // first failure; a failed statement takes nothing more.
  IoFailure Take(const OutputItem* item, bool last) { return Take(item, item != nullptr ? 1 : 0, last); }
  // The entries items[0..count) in order, the last of them with `last` (with
  // `count` 0: an entry without an item).
  IoFailure Take(const OutputItem* items, std::size_t count, bool last);

  bool Ended() const { return ended_; }
  bool Failed() const { return failed_; }
  // Whether the failure came while an item was in hand (not yet placed),
  // and which of the items of the failing Take it was.
  bool FailedOnItem() const { return failedOnItem_; }
  std::size_t FailedItem() const { return failedItem_; }
  // Records handed to the sink so far.
  std::int32_t RecordsEmitted() const { return recordsEmitted_; }
  // The walk's steps so far, and the bound on them (see memory_write.h).
  std::uint64_t WalkSteps() const { return cursor_.steps; }
  std::uint64_t StepLimit() const { return stepLimit_; }
  // An output conversion error kept back until the last record is out (0
  // when none, or when the options switch them off).
  int DeferredError() const { return cursor_.deferredError; }

 private:
  IoFailure Run(const OutputItem* items, std::size_t count, bool last);
  IoFailure EmitAndBegin();
  IoFailure StopAtListEnd(bool last);
  IoFailure MakeRoom(std::int32_t width);
  IoFailure PlaceItem(const OutputItem& item);
  void PlaceRepeats(const OutputItem* items, std::size_t count, std::size_t& next);
  IoFailure PlaceText(const char* text, std::int32_t count);
  IoFailure Move(const ColumnMove& move);

  RecordArea& area_;
  RecordSink& sink_;
  std::uint32_t options_;
  FormatCursor cursor_;
  // Where the next field or text goes (0-based). Moves change only this, so
  // it may stand far past anything the area could hold; the area's own
  // position follows it when something is written.
  std::int64_t column_ = 0;
  // The most steps the walk may take (FormatCursor::steps, with each use of
  // a repeat count), from the area's cap on output.
  std::uint64_t stepLimit_ = 0;
  std::int32_t recordsEmitted_ = 0;
  // The field of the descriptor the walk stood on at `plannedAt_` (its
  // position past it) under `plannedModes_`, for items of `plannedKind_`:
  // the repeats of a descriptor over an array of one kind, and its uses in
  // every record a format makes again, plan once.
  bool planned_ = false;
  ItemKind plannedKind_ = ItemKind::Character;
  std::size_t plannedAt_ = 0;
  FieldModes plannedModes_;
  FormattedFieldPlan plan_;
  std::optional<EditRequest> request_;
  std::size_t failedItem_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool failedOnItem_ = false;
};

}  // namespace qmr
