#pragma once
// ListRecordWriter: the execution of one list-directed write statement on a
// record area. Each item has a fixed field; a record starts with a blank,
// and a record that would pass the line limit is ended and a new one begun.
// It holds the statement's whole state and knows no unit: the unit
// statement (list_write.h) and the write into memory (memory_write.h) run it
// on the area they have.
#include <cstdint>
#include <optional>

#include "record_area/io_failure.h"
#include "record_area/record_area.h"
#include "records/write_items.h"

namespace qmr {

class ListRecordWriter {
 public:
  // Starts the statement: the first record begun. `options` are the
  // statement's option bits (a blank after each number, or not).
  ListRecordWriter(RecordArea& area, RecordSink& sink, std::uint32_t options);

  // Places the item, if any; with `last` the statement ends and its record
  // is emitted. Returns the first failure; a failed statement takes nothing
  // more.
  IoFailure Take(const OutputItem* item, bool last);

  bool Ended() const { return ended_; }
  bool Failed() const { return failed_; }
  // Whether the failure came while an item was being placed.
  bool FailedOnItem() const { return failedOnItem_; }
  // Records handed to the sink so far.
  std::int32_t RecordsEmitted() const { return recordsEmitted_; }

 private:
  void NewRecord();
  IoFailure EmitAndBegin();
  IoFailure Put(const char* text, std::int32_t count);
  IoFailure PutBlank() { return Put(" ", 1); }
  IoFailure PlaceCharacter(const char* text, std::int32_t n);
  IoFailure PlaceNumber(const OutputItem& item);
  IoFailure End();

  RecordArea& area_;
  RecordSink& sink_;
  bool blankAfterNumber_ = true;
  bool leadingBlankPending_ = true;
  std::optional<ItemKind> previousItemKind_;
  std::int32_t room_ = 0;  // R: characters left under the line limit
  std::int32_t recordsEmitted_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool failedOnItem_ = false;
};

}  // namespace qmr
