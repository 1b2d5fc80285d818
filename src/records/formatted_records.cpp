#include "records/formatted_records.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "formats/format_program.h"
#include "formats/real_edit_arguments.h"
#include "record_area/run_time_error_numbers.h"
#include "records/formatted_field.h"
#include "records/statement_options.h"

namespace qmr {

namespace {

// The walk of a statement under a cap may take two steps for each byte of
// the cap, an allowance, and more for each entry of its item list. A write
// that keeps within its cap needs about one step for each byte written,
// blank column or record ended, two for text of one character repeated by
// its group, save for a few: those of one pass over the format for each
// item, which the allowances cover, and those of passes that write the same
// columns again and again, which is what a cap is for: such a write fails
// as one that passes the cap does. So a write under a cap ends in time
// proportional to the cap, whatever its format.
constexpr std::uint64_t kStepsPerByte = 2;
constexpr std::uint64_t kStepAllowance = std::uint64_t{1} << 20;
constexpr std::uint64_t kStepsPerEntry = 4096;

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

}  // namespace

FormattedRecordWriter::FormattedRecordWriter(RecordArea& area, RecordSink& sink, const std::uint8_t* program,
                                             std::uint32_t options)
    : area_(area),
      sink_(sink),
      options_(options),
      stepLimit_(SaturatingSum(area.OutputLeft() > std::numeric_limits<std::uint64_t>::max() / kStepsPerByte
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : area.OutputLeft() * kStepsPerByte,
                               kStepAllowance)) {
  // The statement's modes start at their defaults (processor sign, no
  // rounding request, decimal point), which is what the reset gives.
  ResetFormatCursor(cursor_, program);
  area_.Begin();
}

IoFailure FormattedRecordWriter::Take(const OutputItem* items, std::size_t count, bool last) {
  if (ended_ || failed_) {
    return {};
  }
  stepLimit_ = SaturatingSum(stepLimit_, kStepsPerEntry);
  const IoFailure result = Run(items, count, last);
  if (result) {
    failed_ = true;
  }
  return result;
}

IoFailure FormattedRecordWriter::EmitAndBegin() {
  if (IoFailure failure = area_.Emit(sink_)) {
    return failure;
  }
  ++recordsEmitted_;
  area_.Begin();
  column_ = 0;
  return {};
}

// The list holds no further item in this call: the statement ends with the
// last entry, emitting the record through the furthest column written;
// otherwise the current descriptor is held for the next entry (one more use
// of it).
IoFailure FormattedRecordWriter::StopAtListEnd(bool last) {
  if (!last) {
    ++cursor_.repeatLeft;
    return {};
  }
  if (IoFailure failure = area_.Emit(sink_)) {
    return failure;
  }
  ++recordsEmitted_;
  ended_ = true;
  return {};
}

// Lets `width` characters (1 or more) be written at the column: the area
// grows when they pass the record limit, and may not when the record length
// was given; the area's position goes to the column.
IoFailure FormattedRecordWriter::MakeRoom(std::int32_t width) {
  if (IoFailure failure = area_.Grow(column_ + width)) {
    return failure;
  }
  area_.MoveTo(static_cast<std::int32_t>(column_));
  return {};
}

IoFailure FormattedRecordWriter::PlaceItem(const OutputItem& item) {
  const FormatItem& descriptor = cursor_.current;
  // A character item's field depends on its length, so only other kinds
  // keep their plan. The walk's position tells the descriptor: the program
  // is the statement's, and each item of it ends at an offset of its own.
  const FieldModes modes = FieldModesOf(cursor_);
  if (!planned_ || plannedKind_ != item.kind || item.kind == ItemKind::Character ||
      plannedAt_ != cursor_.position || !(plannedModes_ == modes)) {
    plan_ = PlanFormattedField(descriptor, item, options_);
    if (plan_.error != 0) {
      planned_ = false;
      return {plan_.error, 0};
    }
    if (plan_.edit == FieldEdit::Real) {
      request_ = EditRequestFor(descriptor, plan_.realKind, modes);
    } else {
      request_.reset();
    }
    plannedKind_ = item.kind;
    plannedAt_ = cursor_.position;
    plannedModes_ = modes;
    planned_ = true;
  }
  const FormattedFieldPlan& plan = plan_;
  bool converted = true;
  if (plan.width == 0) {
    // A field of no characters writes nothing, like empty text: it makes no
    // room and leaves the record as it is, wherever the column stands.
    char none[1];
    converted = WritePlannedField(plan, request_, descriptor, item, cursor_, none);
  } else {
    if (IoFailure failure = MakeRoom(plan.width)) {
      return failure;
    }
    if (IoFailure failure = area_.Place(plan.width, [&](char* at) {
          converted = plan.edit == FieldEdit::Real && request_
                          ? WritePlannedRealField(plan.realKind, *request_, item.address, at)
                          : WritePlannedField(plan, request_, descriptor, item, cursor_, at);
        })) {
      return failure;
    }
    column_ = area_.Position();
  }
  if (!converted && (options_ & kOptionNoConversionError) == 0) {
    cursor_.deferredError = kErrorOutputConversion;
  }
  return {};
}

// The same descriptor's further repeats over the items that follow, while
// they are of the planned kind and the record has room for them: each as
// the walk in Run would place it (one step for the repeat, then the next
// item's entry and its step), without going round the walk. Whatever it
// leaves (an item of another kind, a character item, a field past the
// record limit, a step past the bound, room the area cannot make) the walk
// takes as before.
void FormattedRecordWriter::PlaceRepeats(const OutputItem* items, std::size_t count, std::size_t& next) {
  if (!planned_ || plannedKind_ == ItemKind::Character || plan_.width <= 0) {
    return;
  }
  const std::int32_t width = plan_.width;
  // The bound grows by an entry's allowance at each item and the walk by
  // two steps, so a bound kept at the first item is kept at every one.
  if (cursor_.steps > stepLimit_ || cursor_.steps + 1 > SaturatingSum(stepLimit_, kStepsPerEntry)) {
    return;
  }
  const std::int64_t columnsLeft = area_.Geometry().recordLimit - column_;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cursor_.repeatLeft - 1), count - next);
  if (columnsLeft < width) {
    return;
  }
  n = std::min<std::size_t>(n, static_cast<std::size_t>(columnsLeft / width));
  std::size_t same = 0;
  while (same < n && items[next + same].kind == plannedKind_) {
    ++same;
  }
  if (same == 0) {
    return;
  }
  // The fields side by side, placed as one: the same bytes, the same
  // position after them. When the area cannot make the room for all of
  // them the walk places them one by one, and fails where it fails.
  const OutputItem* first = items + next;
  const bool real = plan_.edit == FieldEdit::Real && request_.has_value();
  const EditRequest request = real ? *request_ : EditRequest{};
  const RealKind kind = plan_.realKind;
  bool converted = true;
  area_.MoveTo(static_cast<std::int32_t>(column_));
  if (area_.Place(static_cast<std::int32_t>(same) * width, [&](char* at) {
        for (std::size_t i = 0; i < same; ++i, at += width) {
          converted &= real ? WritePlannedRealField(kind, request, first[i].address, at)
                            : WritePlannedField(plan_, request_, cursor_.current, first[i], cursor_, at);
        }
      })) {
    return;
  }
  cursor_.repeatLeft -= static_cast<std::int32_t>(same);
  cursor_.steps += 2 * same;
  stepLimit_ = SaturatingSum(stepLimit_, kStepsPerEntry * same);
  next += same;
  column_ = area_.Position();
  if (!converted && (options_ & kOptionNoConversionError) == 0) {
    cursor_.deferredError = kErrorOutputConversion;
  }
}

IoFailure FormattedRecordWriter::PlaceText(const char* text, std::int32_t count) {
  if (count <= 0) {
    return {};  // empty text writes nothing, so it makes no room either
  }
  if (IoFailure failure = MakeRoom(count)) {
    return failure;
  }
  if (IoFailure failure = area_.Put(text, count)) {
    return failure;
  }
  column_ = area_.Position();
  return {};
}

// A move writes nothing, so it grows nothing and is no error, even past a
// given record length: the field or text that follows makes room through
// its own end, and a move alone past the limit (say "(A, 2000000000X)")
// costs no memory. Only a column no record could ever reach is an error.
IoFailure FormattedRecordWriter::Move(const ColumnMove& move) {
  const std::int64_t column = move.From(column_);
  if (column >= kColumnPositionBound) {
    return {kErrorRecordOverflow, 0};
  }
  column_ = column;
  return {};
}

IoFailure FormattedRecordWriter::Run(const OutputItem* items, std::size_t count, bool last) {
  // The item in hand (none once placed) and the next one to take.
  const OutputItem* item = count > 0 ? &items[0] : nullptr;
  std::size_t next = count > 0 ? 1 : 0;
  const auto fail = [&](IoFailure result) {
    failedOnItem_ = item != nullptr;
    failedItem_ = next - 1;
    return result;
  };
  // Where one call of one item would end, the next item is taken as the
  // next call would take it: its entry widens the bound, the bound is
  // checked, and the held descriptor's use is one more step (StopAtListEnd
  // holds it by one more repeat, which the next call's walk steps over).
  // False when the items are all placed.
  const auto takeNext = [&]() {
    if (next == count) return false;
    item = &items[next++];
    stepLimit_ = SaturatingSum(stepLimit_, kStepsPerEntry);
    return true;
  };
  for (;;) {
    if (cursor_.steps > stepLimit_) {
      return fail({area_.OutputLimitError(), 0});
    }
    if (cursor_.repeatLeft >= 2) {
      --cursor_.repeatLeft;
      ++cursor_.steps;
    } else {
      // What the walk compares to tell a group pass that changed nothing.
      cursor_.recordMark[0] = static_cast<std::uint64_t>(column_);
      cursor_.recordMark[1] = (std::uint64_t{static_cast<std::uint32_t>(area_.Length())} << 32) |
                              static_cast<std::uint32_t>(recordsEmitted_);
      if (!StepFormatWalk(cursor_)) {
        return fail({kErrorFormatSyntax, 0});
      }
    }
    const FormatItem& current = cursor_.current;
    const FormatCategory category = current.category;
    if (item == nullptr &&
        (category == FormatCategory::FormatEnd || category == FormatCategory::Colon ||
         IsDataEditDescriptor(category))) {
      if (!takeNext()) {
        return StopAtListEnd(last);
      }
      if (cursor_.steps > stepLimit_) {
        return fail({area_.OutputLimitError(), 0});
      }
      ++cursor_.steps;
    }
    IoFailure result;
    switch (category) {
      case FormatCategory::Slash: result = EmitAndBegin(); break;
      case FormatCategory::FormatEnd:
        if (!cursor_.dataDescriptorMet) {
          return fail({kErrorFormatNoDataDescriptor, 0});
        }
        // The walk is already back at the reversion point.
        result = EmitAndBegin();
        break;
      case FormatCategory::Colon: break;
      case FormatCategory::SkipColumns:
      case FormatCategory::TabRight:
      case FormatCategory::TabLeft:
      case FormatCategory::Tab:
      case FormatCategory::ColumnMoves: result = Move(cursor_.move); break;
      case FormatCategory::LiteralText: result = PlaceText(current.text, current.width); break;
      default:
        if (!IsDataEditDescriptor(category)) {
          // Q and "$": nothing a write statement does.
          return fail({kErrorFormatSyntax, 0});
        }
        result = PlaceItem(*item);
        if (!result) {
          item = nullptr;
          if (cursor_.repeatLeft >= 2 && next < count) {
            PlaceRepeats(items, count, next);
          }
        }
        break;
    }
    if (result) {
      return fail(result);
    }
  }
}

}  // namespace qmr
