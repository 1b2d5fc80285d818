#include "formats/format_cursor.h"

#include <algorithm>

namespace qmr {

namespace {

std::int64_t Clamp(__int128 value, std::int64_t low, std::int64_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return static_cast<std::int64_t>(value);
}

// A move kept within the bounds ColumnMove states.
ColumnMove Bounded(__int128 shift, __int128 floor, bool absolute) {
  return {Clamp(shift, -kColumnPositionBound, kColumnPositionBound), Clamp(floor, 0, kColumnPositionBound),
          absolute};
}

// The move of a column-move item (nX, Tn, TLn, TRn).
ColumnMove MoveOf(const FormatItem& item) {
  switch (item.category) {
    case FormatCategory::TabLeft: return {-std::int64_t{item.width}, 0, false};
    case FormatCategory::Tab: return {0, item.width > 0 ? item.width - 1 : 0, true};
    default: break;
  }
  return {item.width, 0, false};
}

}  // namespace

ColumnMove Then(const ColumnMove& first, const ColumnMove& second) {
  if (second.absolute) return second;
  const __int128 floor = std::max<__int128>(__int128{first.floor} + second.shift, second.floor);
  if (first.absolute) return Bounded(0, floor, true);
  return Bounded(__int128{first.shift} + second.shift, floor, false);
}

ColumnMove Repeated(const ColumnMove& move, std::int64_t times) {
  if (move.absolute || times <= 1) return move;
  // max(p + a, b) made k times is max(p + k a, b + (k - 1) a) when a >= 0
  // and max(p + k a, b) when a < 0: the floor left by the first time is
  // carried by the others, or left behind.
  const __int128 shift = __int128{move.shift} * times;
  const __int128 floor = move.shift >= 0 ? move.floor + __int128{move.shift} * (times - 1) : move.floor;
  return Bounded(shift, floor, false);
}

void ResetFormatCursor(FormatCursor& cursor, const std::uint8_t* program) {
  // Field by field: the groups need nothing until a group begins, and
  // clearing them all would be most of the cost of a short statement.
  cursor.program = program;
  cursor.position = 0;
  cursor.reversionPoint = 0;
  cursor.current = FormatItem{};
  cursor.repeatLeft = 0;
  cursor.depth = 0;
  cursor.scaleFactor = 0;
  cursor.sign = SignMode::ProcessorDefault;
  cursor.rounding = RoundingRequest::None;
  cursor.decimal = DecimalMode::Point;
  cursor.blank = BlankMode::Null;
  cursor.dataDescriptorMet = false;
  cursor.dataReturned = 0;
  cursor.recordMark[0] = 0;
  cursor.recordMark[1] = 0;
  cursor.deferredError = 0;
  cursor.move = ColumnMove{};
  cursor.steps = 0;
}

namespace {

// Checks what the walk relies on before it acts on an item.
bool Acceptable(const FormatItem& item) {
  if (item.expressionFlags != 0 || item.repeat < 1) {
    return false;
  }
  switch (item.category) {
    case FormatCategory::ScaleFactor:
      // The editor takes k as a signed byte.
      return item.width >= -128 && item.width <= 127;
    default: return item.width >= 0;
  }
}

}  // namespace

bool NextFormatItem(FormatCursor& cursor) {
  for (;;) {
    const std::size_t at = cursor.position;
    ++cursor.steps;
    FormatItem item;
    if (!DecodeFormatItem(cursor.program + at, &item)) {
      return false;
    }
    if (!Acceptable(item)) {
      return false;
    }
    cursor.position = at + static_cast<std::size_t>(item.size);

    switch (item.category) {
      case FormatCategory::FormatBegin:
        cursor.reversionPoint = 0;
        cursor.dataDescriptorMet = false;
        continue;
      case FormatCategory::GroupBegin: {
        if (cursor.depth == kMaxFormatGroupDepth) {
          return false;
        }
        if (cursor.depth == 0) {
          cursor.reversionPoint = at;
          cursor.dataDescriptorMet = false;
        }
        cursor.groups[cursor.depth++] =
            FormatGroup{item.repeat, cursor.position, cursor.dataReturned,
                        {cursor.recordMark[0], cursor.recordMark[1]}, true, ColumnMove{}};
        continue;
      }
      case FormatCategory::GroupEnd: {
        if (cursor.depth == 0) {
          return false;
        }
        FormatGroup& group = cursor.groups[cursor.depth - 1];
        if (group.movesOnly || group.repeatLeft <= 1) {
          // The group is done, the remaining passes of a pass that only
          // moved made at once: the enclosing pass took this one's moves.
          const ColumnMove pass = group.passMove;
          const bool movesOnly = group.movesOnly;
          const std::int32_t passesLeft = group.repeatLeft - 1;
          --cursor.depth;
          if (cursor.depth > 0) {
            FormatGroup& outer = cursor.groups[cursor.depth - 1];
            outer.movesOnly = outer.movesOnly && movesOnly;
            if (movesOnly) outer.passMove = Then(outer.passMove, pass);
          }
          // A pass of control items alone, or of moves that cancel out,
          // moves nothing: no item for it.
          const bool moves = pass.absolute || pass.shift != 0 || pass.floor != 0;
          if (movesOnly && passesLeft > 0 && moves) {
            item = FormatItem{};
            item.category = FormatCategory::ColumnMoves;
            cursor.current = item;
            cursor.repeatLeft = 1;
            cursor.move = Repeated(pass, passesLeft);
            if (cursor.depth > 0) {
              FormatGroup& outer = cursor.groups[cursor.depth - 1];
              outer.passMove = Then(outer.passMove, cursor.move);
            }
            return true;
          }
          continue;
        }
        const bool changedNothing = group.dataAtPass == cursor.dataReturned &&
                                    group.recordAtPass[0] == cursor.recordMark[0] &&
                                    group.recordAtPass[1] == cursor.recordMark[1];
        if (changedNothing) {
          --cursor.depth;
          if (cursor.depth > 0) cursor.groups[cursor.depth - 1].movesOnly = false;
        } else {
          --group.repeatLeft;
          group.dataAtPass = cursor.dataReturned;
          group.recordAtPass[0] = cursor.recordMark[0];
          group.recordAtPass[1] = cursor.recordMark[1];
          group.movesOnly = true;
          group.passMove = ColumnMove{};
          cursor.position = group.afterBegin;
        }
        continue;
      }
      case FormatCategory::ScaleFactor: cursor.scaleFactor = item.width; continue;
      case FormatCategory::SignPlus: cursor.sign = SignMode::Plus; continue;
      case FormatCategory::SignSuppress: cursor.sign = SignMode::Suppress; continue;
      case FormatCategory::SignDefault: cursor.sign = SignMode::ProcessorDefault; continue;
      case FormatCategory::RoundUp: cursor.rounding = RoundingRequest::Up; continue;
      case FormatCategory::RoundDown: cursor.rounding = RoundingRequest::Down; continue;
      case FormatCategory::RoundZero: cursor.rounding = RoundingRequest::Zero; continue;
      case FormatCategory::RoundNearest: cursor.rounding = RoundingRequest::Nearest; continue;
      case FormatCategory::RoundCompatible: cursor.rounding = RoundingRequest::Compatible; continue;
      case FormatCategory::RoundProcessor: cursor.rounding = RoundingRequest::Processor; continue;
      case FormatCategory::DecimalComma: cursor.decimal = DecimalMode::Comma; continue;
      case FormatCategory::DecimalPoint: cursor.decimal = DecimalMode::Point; continue;
      case FormatCategory::BlankNull: cursor.blank = BlankMode::Null; continue;
      case FormatCategory::BlankZero: cursor.blank = BlankMode::Zero; continue;
      case FormatCategory::FormatEnd:
        if (cursor.depth != 0) {
          return false;
        }
        cursor.position = cursor.reversionPoint;
        break;
      default: break;
    }
    const bool isMove = item.category == FormatCategory::SkipColumns || item.category == FormatCategory::Tab ||
                        item.category == FormatCategory::TabLeft || item.category == FormatCategory::TabRight;
    if (isMove) {
      cursor.move = MoveOf(item);
    } else if (IsDataEditDescriptor(item.category)) {
      cursor.dataDescriptorMet = true;
      ++cursor.dataReturned;
    }
    if (cursor.depth > 0) {
      // ":" does nothing in a pass that goes on (it ends the statement
      // otherwise), nor does empty text.
      FormatGroup& group = cursor.groups[cursor.depth - 1];
      if (isMove) {
        group.passMove = Then(group.passMove, cursor.move);
      } else if (item.category != FormatCategory::Colon &&
                 !(item.category == FormatCategory::LiteralText && item.width == 0)) {
        group.movesOnly = false;
      }
    }
    cursor.current = item;
    cursor.repeatLeft = item.repeat;
    return true;
  }
}

}  // namespace qmr
