#include "records/formatted_records.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "formats/format_program.h"
#include "record_area/run_time_error_numbers.h"
#include "records/formatted_field.h"
#include "records/statement_options.h"

namespace qmr {

FormattedRecordWriter::FormattedRecordWriter(RecordArea& area, RecordSink& sink, const std::uint8_t* program,
                                             std::uint32_t options)
    : area_(area), sink_(sink), options_(options) {
  // The statement's modes start at their defaults (processor sign, no
  // rounding request, decimal point), which is what the reset gives.
  ResetFormatCursor(cursor_, program);
  area_.Begin();
}

IoResult FormattedRecordWriter::Take(const OutputItem* item, bool last) {
  if (ended_ || failed_) {
    return {};
  }
  const IoResult result = Run(item, last);
  if (result) {
    failed_ = true;
  }
  return result;
}

IoResult FormattedRecordWriter::EmitAndBegin() {
  if (IoResult result = area_.Emit(sink_)) {
    return result;
  }
  ++recordsEmitted_;
  area_.Begin();
  return {};
}

// The list holds no further item in this call: the statement ends with the
// last entry, emitting the record through the furthest column written;
// otherwise the current descriptor is held for the next entry (one more use
// of it).
IoResult FormattedRecordWriter::StopAtListEnd(bool last) {
  if (!last) {
    ++cursor_.repeatLeft;
    return {};
  }
  if (IoResult result = area_.Emit(sink_)) {
    return result;
  }
  ++recordsEmitted_;
  ended_ = true;
  return {};
}

// Lets the record reach `end` characters: the area grows when `end` passes
// the record limit, and may not when the record length was given.
IoResult FormattedRecordWriter::MakeRoom(std::int64_t end) {
  if (end > std::numeric_limits<std::int32_t>::max() - 8) {
    return {kErrorRecordOverflow, 0};
  }
  return area_.Grow(static_cast<std::int32_t>(end));
}

IoResult FormattedRecordWriter::PlaceItem(const OutputItem& item) {
  const FormatItem& descriptor = cursor_.current;
  const FormattedFieldPlan plan = PlanFormattedField(descriptor, item, options_);
  if (plan.error != 0) {
    return {plan.error, 0};
  }
  if (IoResult result = MakeRoom(std::int64_t{area_.Position()} + plan.width)) {
    return result;
  }
  return area_.Place(plan.width, [&](char* at) {
    if (!WriteFormattedField(plan, descriptor, item, cursor_, at) &&
        (options_ & kOptionNoConversionError) == 0) {
      cursor_.deferredError = kErrorOutputConversion;
    }
  });
}

IoResult FormattedRecordWriter::PlaceText(const char* text, std::int32_t count) {
  if (count <= 0) {
    return {};  // empty text writes nothing, so it makes no room either
  }
  if (IoResult result = MakeRoom(std::int64_t{area_.Position()} + count)) {
    return result;
  }
  return area_.Put(text, count);
}

// A move writes nothing, so it grows nothing either: the field or text that
// follows makes room through its own end, and a move alone past the limit
// (say "(A, 2000000000X)") costs no memory. With a given record length the
// move itself may not pass the limit.
IoResult FormattedRecordWriter::Move(std::int64_t position) {
  position = std::max<std::int64_t>(position, 0);
  if (position > std::numeric_limits<std::int32_t>::max() - 8) {
    return {kErrorRecordOverflow, 0};
  }
  if (area_.Geometry().lengthGiven) {
    if (IoResult result = MakeRoom(position)) {
      return result;
    }
  }
  area_.MoveTo(static_cast<std::int32_t>(position));
  return {};
}

IoResult FormattedRecordWriter::Run(const OutputItem* entryItem, bool last) {
  std::optional<OutputItem> item;
  if (entryItem != nullptr) {
    item = *entryItem;
  }
  const auto fail = [&](IoResult result) {
    failedOnItem_ = item.has_value();
    return result;
  };
  for (;;) {
    if (cursor_.repeatLeft >= 2) {
      --cursor_.repeatLeft;
    } else {
      // What the walk compares to tell a group pass that changed nothing.
      cursor_.recordMark[0] = (std::uint64_t{static_cast<std::uint32_t>(area_.Position())} << 32) |
                              static_cast<std::uint32_t>(area_.Length());
      cursor_.recordMark[1] = static_cast<std::uint32_t>(recordsEmitted_);
      if (!NextFormatItem(cursor_)) {
        return fail({kErrorFormatSyntax, 0});
      }
    }
    const FormatItem& current = cursor_.current;
    const std::int64_t position = area_.Position();
    IoResult result;
    switch (current.category) {
      case FormatCategory::Slash: result = EmitAndBegin(); break;
      case FormatCategory::FormatEnd:
        if (!item) {
          return StopAtListEnd(last);
        }
        if (!cursor_.dataDescriptorMet) {
          return fail({kErrorFormatNoDataDescriptor, 0});
        }
        // The walk is already back at the reversion point.
        result = EmitAndBegin();
        break;
      case FormatCategory::Colon:
        if (!item) {
          return StopAtListEnd(last);
        }
        break;
      case FormatCategory::SkipColumns:
      case FormatCategory::TabRight: result = Move(position + current.width); break;
      case FormatCategory::TabLeft: result = Move(position - current.width); break;
      // Columns count from 1; T0 stays at the first.
      case FormatCategory::Tab: result = Move(std::int64_t{current.width} - 1); break;
      case FormatCategory::LiteralText: result = PlaceText(current.text, current.width); break;
      default:
        if (!IsDataEditDescriptor(current.category)) {
          // Q and "$": nothing a write statement does.
          return fail({kErrorFormatSyntax, 0});
        }
        if (!item) {
          return StopAtListEnd(last);
        }
        result = PlaceItem(*item);
        if (!result) {
          item.reset();
        }
        break;
    }
    if (result) {
      return fail(result);
    }
  }
}

}  // namespace qmr
