#include "records/formatted_write.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "channels/output_unit.h"
#include "channels/run_time_error.h"
#include "channels/run_time_error_numbers.h"
#include "channels/emit_record.h"
#include "formats/format_cursor.h"
#include "records/formatted_field.h"
#include "records/statement_options.h"
#include "records/statement_unit.h"
#include "records/write_items.h"

namespace qmr {

namespace {

// The statement in progress. Statements never interleave, so one is enough;
// it holds the unit's format cursor from Begin to the statement's end.
struct Statement : StatementState {
  std::uint32_t options = 0;
  FormatCursor cursor;
};

Statement g_statement;

bool EmitAndBegin() {
  if (!EmitStatementRecord(g_statement)) {
    return false;
  }
  BeginRecord(*g_statement.unit);
  return true;
}

// The record is emitted through the highest column written, then the unit
// is free again; a conversion error kept back until now is reported last, so
// the record it concerns is already out.
void EndStatement() {
  if (!EmitStatementRecord(g_statement)) {
    return;
  }
  OutputUnit& unit = *g_statement.unit;
  const int deferred = g_statement.cursor.deferredError;
  g_statement.unit = nullptr;
  if (deferred != 0) {
    g_statement.failed = true;
    FailIoStatement(unit.unitNumber, unit.fileName, deferred, 0);
  }
}

// Places one item under the current data edit descriptor at the current
// column, growing the record first when the field would pass recordLimit.
bool PlaceItem(const OutputItem& item) {
  Statement& s = g_statement;
  OutputUnit& unit = *s.unit;
  const FormatItem& descriptor = s.cursor.current;
  const FormattedFieldPlan plan = PlanFormattedField(descriptor, item, s.options);
  if (plan.error != 0) {
    FailStatement(g_statement, {plan.error, 0});
    return false;
  }
  const std::int64_t end = std::int64_t{RecordPosition(unit)} + plan.width;
  if (end > std::numeric_limits<std::int32_t>::max() - 8) {
    FailStatement(g_statement, {kErrorRecordOverflow, 0});
    return false;
  }
  const auto end32 = static_cast<std::int32_t>(end);
  if (end32 > unit.recordLimit) {
    if (IoResult result = GrowRecordArea(unit, end32)) {
      FailStatement(g_statement, result);
      return false;
    }
  }
  if (IoResult result = PlaceRecordField(unit, plan.width, [&](char* at) {
        if (!WriteFormattedField(plan, descriptor, item, s.cursor, at) &&
            (s.options & kOptionNoConversionError) == 0) {
          s.cursor.deferredError = kErrorOutputConversion;
        }
      })) {
    FailStatement(g_statement, result);
    return false;
  }
  return true;
}

// The list holds no further item in this call: the statement ends with the
// terminator 1; with the terminator 2 the current item is held for the next
// call (one more use of it).
void StopAtListEnd(std::uint8_t terminator) {
  if (terminator == kEndOfStatement) {
    EndStatement();
  } else {
    ++g_statement.cursor.repeatLeft;
  }
}

void Continue(ItemList itemList, const void* itemAddress) {
  Statement& s = g_statement;
  if (s.unit == nullptr || s.failed) {
    return;
  }
  const ItemListEntry entry = ReadItemList(itemList, itemAddress);
  std::optional<OutputItem> item = entry.item;
  FormatCursor& cursor = s.cursor;
  for (;;) {
    if (cursor.repeatLeft >= 2) {
      --cursor.repeatLeft;
    } else if (!NextFormatItem(cursor)) {
      FailStatement(g_statement, {kErrorFormatSyntax, 0});
      return;
    }
    const FormatCategory category = cursor.current.category;
    if (category == FormatCategory::Slash) {
      if (!EmitAndBegin()) return;
      continue;
    }
    if (category == FormatCategory::FormatEnd) {
      if (!item) {
        StopAtListEnd(entry.terminator);
        return;
      }
      if (!cursor.dataDescriptorMet) {
        FailStatement(g_statement, {kErrorFormatNoDataDescriptor, 0});
        return;
      }
      // The walk is already back at the reversion point.
      if (!EmitAndBegin()) return;
      continue;
    }
    if (category == FormatCategory::Colon) {
      if (!item) {
        StopAtListEnd(entry.terminator);
        return;
      }
      continue;
    }
    if (!IsDataEditDescriptor(category)) {
      // Literal text, Q and "$": never in the system's programs.
      FailStatement(g_statement, {kErrorFormatSyntax, 0});
      return;
    }
    if (!item) {
      StopAtListEnd(entry.terminator);
      return;
    }
    if (!PlaceItem(*item)) return;
    item.reset();
  }
}

}  // namespace

void FormattedWrite::Begin(std::int32_t unitNumber, std::uint32_t options, ItemList itemList,
                           const void* itemAddress, const std::uint8_t* format) {
  g_statement = Statement{};
  OutputUnit* unit = UnitForStatement(unitNumber);
  if (unit == nullptr) {
    return;
  }
  g_statement.unit = unit;
  g_statement.options = options;
  // Units here are always formatted and sequential, so the checks for
  // unformatted (257) and direct-access (259) connections have nothing to
  // find; a read-only unit fails before any text is placed.
  if (unit->readOnly) {
    FailStatement(g_statement, {kErrorReadOnly, 0});
    return;
  }
  // The unit's connection modes are all at their defaults (processor sign,
  // no rounding request, decimal point), which is what the reset gives.
  ResetFormatCursor(g_statement.cursor, format);
  BeginRecord(*unit);
  Continue(itemList, itemAddress);
}

void FormattedWrite::Transmit(ItemList itemList, const void* itemAddress) { Continue(itemList, itemAddress); }

}  // namespace qmr
