/*
 * ListRecordWriter's Take places one item at the current position of the record area and tracks R,
 * the room left under the line limit. When an item would pass the limit, it emits the record and
 * begins another. Character values are split across records, while a number takes its whole fixed
 * field in one record. End emits the last record, and the first failure stops the writer.
 */
#include "records/list_records.h"

#include <algorithm>

#include "record_area/run_time_error_numbers.h"
#include "records/list_fields.h"
#include "records/statement_options.h"

namespace qmr {

// The blank after a number is on only when its option bit is set and the opposite bit is clear.
ListRecordWriter::ListRecordWriter(RecordArea& area, RecordSink& sink, std::uint32_t options)
    : area_(area),
      sink_(sink),
      blankAfterNumber_((options & kOptionBlankAfterNumber) != 0 &&
                        (options & kOptionNoBlankAfterNumber) == 0) {
  NewRecord();
}

// Each record starts with its leading blank still owed and R reset to the line limit.
void ListRecordWriter::NewRecord() {
  area_.Begin();
  leadingBlankPending_ = true;
  previousItemKind_.reset();
  room_ = area_.Geometry().lineLimit;
}

IoFailure ListRecordWriter::EmitAndBegin() {
  if (IoFailure failure = area_.Emit(sink_)) {
    return failure;
  }
  ++recordsEmitted_;
  NewRecord();
  return {};
}

// Copies characters at the current position; R goes down by their number
// (never below 0).
IoFailure ListRecordWriter::Put(const char* text, std::int32_t count) {
  if (count <= 0) {
    return {};
  }
  if (IoFailure failure = area_.Put(text, count)) {
    return failure;
  }
  room_ = std::max(0, room_ - count);
  return {};
}

IoFailure ListRecordWriter::PlaceCharacter(const char* text, std::int32_t n) {
  const std::int32_t r0 = room_;
  IoFailure result;
  // When the text fits, the owed leading blank goes first. With only one place left the blank is
  // dropped and R set to 0, which sends the text to the next record.
  if (leadingBlankPending_ && r0 >= n) {
    if (r0 > 1) {
      if ((result = PutBlank())) return result;
      leadingBlankPending_ = false;
    } else {
      room_ = 0;
    }
  }
  if (previousItemKind_ && IsNumericKind(*previousItemKind_) && blankAfterNumber_ && room_ > 0) {
    if ((result = PutBlank())) return result;
  }
  // Text longer than R goes to a fresh record unless the record is still empty.
  if (n > r0 && area_.Position() > 0) {
    if ((result = EmitAndBegin())) return result;
  }
  std::int32_t remaining = n;
  // Text longer than a whole line is split, filling each record to R before emitting it. For
  // example, 100 characters with a limit of 80 give a blank plus 79 characters, then a blank plus
  // 21.
  while (remaining > room_) {
    if (leadingBlankPending_) {
      if (room_ > 1) {
        if ((result = PutBlank())) return result;
      } else {
        room_ = 0;
      }
      leadingBlankPending_ = false;
    }
    const std::int32_t part = room_;
    if ((result = Put(text, part))) return result;
    text += part;
    remaining -= part;
    if ((result = EmitAndBegin())) return result;
  }
  if (leadingBlankPending_ && room_ > 1) {
    if ((result = PutBlank())) return result;
  }
  // The blank above may use the last place of the line, so the text can end
  // one character past the line limit.
  if ((result = Put(text, remaining))) return result;
  previousItemKind_ = ItemKind::Character;
  leadingBlankPending_ = false;
  return {};
}

IoFailure ListRecordWriter::PlaceNumber(const OutputItem& item) {
  const ListField field = ListFieldOf(item.kind);
  // Numbers are never split: a field wider than R starts a new record.
  if (field.width > room_) {
    if (IoFailure failure = EmitAndBegin()) return failure;
  }
  // A value that does not fit its field is an output conversion error, which
  // the program's statements switch off: the field keeps what was written.
  if (IoFailure failure = area_.Place(field.width, [&](char* at) { (void)EditListField(item, field, at); })) {
    return failure;
  }
  room_ = std::max(0, room_ - field.width);
  previousItemKind_ = item.kind;
  leadingBlankPending_ = false;
  return {};
}

IoFailure ListRecordWriter::End() {
  // An empty record still gets its leading blank, so an item-less statement writes " ". A buffer
  // under 2 characters cannot hold it and is a record overflow.
  if (area_.Position() == 0 && leadingBlankPending_) {
    if (area_.Geometry().recordBufferLength < 2) {
      return {kErrorRecordOverflow, 0};
    }
    if (IoFailure failure = PutBlank()) return failure;
  }
  if (IoFailure failure = area_.Emit(sink_)) return failure;
  ++recordsEmitted_;
  ended_ = true;
  return {};
}

IoFailure ListRecordWriter::Take(const OutputItem* item, bool last) {
  // Once ended or failed, the writer ignores further items and reports no failure.
  if (ended_ || failed_) {
    return {};
  }
  IoFailure result;
  if (item != nullptr) {
    result = item->kind == ItemKind::Character
                 ? PlaceCharacter(static_cast<const char*>(item->address), std::max(item->length, 0))
                 : PlaceNumber(*item);
    // Records whether the failure came from placing this item rather than from ending the
    // statement.
    failedOnItem_ = static_cast<bool>(result);
  }
  if (!result && last) {
    result = End();
  }
  failed_ = static_cast<bool>(result);
  return result;
}

}  // namespace qmr
