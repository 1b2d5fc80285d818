#include "records/list_write.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "channels/output_unit.h"
#include "channels/run_time_error.h"
#include "channels/run_time_error_numbers.h"
#include "channels/emit_record.h"
#include "records/integer_field.h"
#include "records/list_fields.h"
#include "records/statement_options.h"
#include "records/statement_unit.h"
#include "records/write_items.h"

namespace qmr {

namespace {

// The statement in progress. Statements never interleave, so one is enough.
struct Statement : StatementState {
  bool blankAfterNumber = true;
  bool leadingBlankPending = true;
  std::optional<ItemKind> previousItemKind;
  std::int32_t room = 0;  // R: characters left under the line limit
};

Statement g_statement;

void NewRecord() {
  OutputUnit& unit = *g_statement.unit;
  BeginRecord(unit);
  g_statement.leadingBlankPending = true;
  g_statement.previousItemKind.reset();
  g_statement.room = unit.lineLimit;
}

// Copies characters at the current position; R goes down by their number
// (never below 0).
bool Put(const char* text, std::int32_t count) {
  OutputUnit& unit = *g_statement.unit;
  if (count <= 0) {
    return true;
  }
  if (IoResult result = PutRecordText(unit, text, count)) {
    FailStatement(g_statement, result);
    return false;
  }
  g_statement.room = std::max(0, g_statement.room - count);
  return true;
}

bool PutBlank() { return Put(" ", 1); }

void PlaceCharacter(const char* text, std::int32_t n) {
  Statement& s = g_statement;
  OutputUnit& unit = *s.unit;
  const std::int32_t r0 = s.room;

  if (s.leadingBlankPending && r0 >= n) {
    if (r0 > 1) {
      if (!PutBlank()) return;
      s.leadingBlankPending = false;
    } else {
      s.room = 0;
    }
  }
  if (s.previousItemKind && IsNumericKind(*s.previousItemKind) && s.blankAfterNumber && s.room > 0) {
    if (!PutBlank()) return;
  }
  if (n > r0 && RecordPosition(unit) > 0) {
    if (!EmitStatementRecord(g_statement)) return;
    NewRecord();
  }
  std::int32_t remaining = n;
  while (remaining > s.room) {
    if (s.leadingBlankPending) {
      if (s.room > 1) {
        if (!PutBlank()) return;
      } else {
        s.room = 0;
      }
      s.leadingBlankPending = false;
    }
    const std::int32_t part = s.room;
    if (!Put(text, part)) return;
    text += part;
    remaining -= part;
    if (!EmitStatementRecord(g_statement)) return;
    NewRecord();
  }
  if (s.leadingBlankPending && s.room > 1) {
    if (!PutBlank()) return;
  }
  // The blank above may use the last place of the line, so the text can end
  // one character past the line limit.
  if (!Put(text, remaining)) return;
  s.previousItemKind = ItemKind::Character;
  s.leadingBlankPending = false;
}

void PlaceNumber(const OutputItem& item) {
  Statement& s = g_statement;
  OutputUnit& unit = *s.unit;
  const ListField field = ListFieldOf(item.kind);
  if (field.width > s.room) {
    if (!EmitStatementRecord(g_statement)) return;
    NewRecord();
  }
  // A value that does not fit its field is an output conversion error, which
  // the program's statements switch off: the field keeps what was written.
  if (IoResult result =
          PlaceRecordField(unit, field.width, [&](char* at) { (void)EditListField(item, field, at); })) {
    FailStatement(g_statement, result);
    return;
  }
  s.room = std::max(0, s.room - field.width);
  s.previousItemKind = item.kind;
  s.leadingBlankPending = false;
}

void EndStatement() {
  Statement& s = g_statement;
  OutputUnit& unit = *s.unit;
  if (RecordPosition(unit) == 0 && s.leadingBlankPending) {
    if (unit.recordBufferLength < 2) {
      FailStatement(g_statement, {kErrorRecordOverflow, 0});
      return;
    }
    if (!PutBlank()) return;
  }
  if (EmitStatementRecord(g_statement)) {
    s.unit = nullptr;
  }
}

void Continue(ItemList itemList, const void* itemAddress) {
  if (g_statement.unit == nullptr || g_statement.failed) {
    return;
  }
  const ItemListEntry entry = ReadItemList(itemList, itemAddress);
  if (entry.item) {
    if (entry.item->kind == ItemKind::Character) {
      PlaceCharacter(static_cast<const char*>(entry.item->address), std::max(entry.item->length, 0));
    } else {
      PlaceNumber(*entry.item);
    }
    if (g_statement.failed) {
      return;
    }
  }
  if (entry.terminator == kEndOfStatement) {
    EndStatement();
  }
}

}  // namespace

void ListWrite::Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                      const void* itemAddress) {
  g_statement = Statement{};
  OutputUnit* unit = UnitForStatement(unitNumber);
  if (unit == nullptr) {
    return;
  }
  g_statement.unit = unit;
  g_statement.blankAfterNumber =
      (options & kOptionBlankAfterNumber) != 0 && (options & kOptionNoBlankAfterNumber) == 0;
  if (unit->readOnly) {
    FailStatement(g_statement, {kErrorReadOnly, 0});
    return;
  }
  NewRecord();
  Continue(itemList, itemAddress);
}

void ListWrite::Transmit(ItemList itemList, const void* itemAddress) { Continue(itemList, itemAddress); }

}  // namespace qmr
