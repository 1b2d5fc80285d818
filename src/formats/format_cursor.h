#pragma once
// FormatCursor and NextFormatItem: one statement's walk over its format
// program.
//
// The walk handles the control items itself (groups, kP, the sign, rounding
// and decimal modes, BN and BZ) and stops at every item that needs the
// statement: the data edit descriptors, the column moves (nX, Tn, TLn,
// TRn, and ColumnMoves, below), "/", ":", "$", Q, literal text and format
// end. At format end the position goes back to the reversion
// point: the program's start, or the last top-level group begin met. Example: in (A, 2(1P, E15.6)) three
// items give A, E, E, format end, E, E, format end: the reversion point is the group, and its repeat count
// applies again.
#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/format_program.h"

namespace qmr {

enum class SignMode : std::uint8_t { ProcessorDefault, Plus, Suppress };
enum class RoundingRequest : std::uint8_t { None, Up, Down, Zero, Nearest, Compatible, Processor };
enum class DecimalMode : std::uint8_t { Point, Comma };
// BN and BZ: what blanks inside a numeric input field mean.
enum class BlankMode : std::uint8_t { Null, Zero };

// Groups nest at most this deep; a deeper program is a format error. The
// system's programs have no groups at all.
inline constexpr std::size_t kMaxFormatGroupDepth = 16;

// Column positions count from 0 and stay below this bound: a move past it
// is the statement's error, since no record could reach such a column and
// the arithmetic of positions stays exact in 64 bits below it.
inline constexpr std::int64_t kColumnPositionBound = std::int64_t{1} << 62;

// A column move as a function of the position p (0-based):
// p -> max(p + shift, floor), or p -> floor when `absolute`. nX and TRn are
// {n, 0}, TLn is {-n, 0} (it stops at the first column), Tn is absolute to
// n - 1 (T0 as T1). Any sequence of moves is one such function: a move after
// max(p + a, b) gives max(p + a + a', max(b + a', b')), or its own absolute
// column. `shift` is kept within +-kColumnPositionBound and `floor` within
// 0..kColumnPositionBound: past those the result is past the bound anyway,
// or (for a shift far left) the floor.
//
// No member initializers: a cursor's sixteen groups each hold one, and a
// statement should not pay for clearing them (ColumnMove{} is the move that
// stays put).
struct ColumnMove {
  std::int64_t shift;
  std::int64_t floor;
  bool absolute;

  // The position after the move from `p` (0 to kColumnPositionBound - 1);
  // kColumnPositionBound or more when it passes the bound.
  std::int64_t From(std::int64_t p) const {
    if (absolute) return floor;
    return p + shift > floor ? p + shift : floor;
  }
};
// `second` after `first`.
ColumnMove Then(const ColumnMove& first, const ColumnMove& second);
// `move` made `times` times (1 or more).
ColumnMove Repeated(const ColumnMove& move, std::int64_t times);

struct FormatGroup {
  std::int32_t repeatLeft;
  std::size_t afterBegin;          // offset just after the group begin
  std::uint64_t dataAtPass;        // `dataReturned` when this pass began
  std::uint64_t recordAtPass[2];   // `recordMark` when this pass began
  // This pass has so far returned column moves alone (and what does
  // nothing: ":" with an item in hand, empty text), composed into `passMove`.
  bool movesOnly;
  ColumnMove passMove;
};

struct FormatCursor {
  const std::uint8_t* program = nullptr;
  std::size_t position = 0;        // offset of the next item to read
  std::size_t reversionPoint = 0;  // offset of the program start or a top-level group begin

  // The current item and its remaining uses, the current one included.
  FormatItem current;
  std::int32_t repeatLeft = 0;

  // Only the first `depth` groups are set; ResetFormatCursor leaves the rest
  // as they were.
  std::array<FormatGroup, kMaxFormatGroupDepth> groups;
  std::size_t depth = 0;

  std::int32_t scaleFactor = 0;  // k
  SignMode sign = SignMode::ProcessorDefault;
  RoundingRequest rounding = RoundingRequest::None;
  DecimalMode decimal = DecimalMode::Point;
  BlankMode blank = BlankMode::Null;  // read only by input

  // A data edit descriptor was returned since the reversion point was last
  // (re)entered: the program start or a top-level group begin.
  bool dataDescriptorMet = false;
  std::uint64_t dataReturned = 0;  // data edit descriptors returned so far
  // Where the statement's record stands, as the statement sets it after
  // each item it acts on (for instance its position and length, and the
  // records it has emitted). The walk only compares it: a group pass that
  // left it as it was and took no item changed nothing.
  std::uint64_t recordMark[2] = {};
  int deferredError = 0;
  // The current item's move, when it is one (nX, Tn, TLn, TRn, ColumnMoves).
  ColumnMove move{};
  // Items decoded so far, control items and group ends included: the walk's
  // work, which a statement may bound.
  std::uint64_t steps = 0;
};

// Puts the cursor at the start of `program` with everything else at its
// statement-begin value.
void ResetFormatCursor(FormatCursor& cursor, const std::uint8_t* program);

// Advances to the next item that needs the statement and makes it current
// (category, repeat count, w, d, e). Returns false (the statement's error 62)
// when the program holds something this walk does not accept: an opcode that is no item,
// category 0, a repeat count below 1, a negative width or column count,
// expression flags, a kP outside -128..127, a group end with no group open, a
// format end inside a group, or groups nested too deep.
//
// A group pass that returned column moves alone is not made again pass by
// pass: its remaining passes come as one ColumnMoves item, the pass's moves
// composed and repeated in closed form. That is exact: such a pass changes
// the position alone, as the same function of it each time (its items are
// the same each time and the modes it sets it sets again), so r passes are
// that function made r times. Without this 16 nested 99(TR1) would walk
// 99^16 passes.
//
// Any other group pass that returned no data edit descriptor and left the
// record mark as it found it is skipped for its remaining repeats: the next
// pass would start from the same column of the same record with the same
// modes, make the same moves and put the same text in the same columns, and
// end the same way. Without this a text such as 2000000000('ab',TL2) would
// run for minutes doing nothing. What a pass that changes the mark does is
// bounded by the statement: it moves the position one way and so writes
// further right or comes to rest at the left, or it emits a record.
//
// The walk only compares the mark: a statement that leaves it alone gets
// every pass without a data edit descriptor skipped after the first.
[[nodiscard]] bool NextFormatItem(FormatCursor& cursor);

// NextFormatItem, with what most walks meet outside any group decoded here,
// inline: format begin, data edit descriptors, literal text, "/" and format
// end. Anything else, inside a group or not, goes to NextFormatItem, which
// acts on it as it would have; the cursor ends as NextFormatItem leaves it.
[[nodiscard, gnu::always_inline]] inline bool StepFormatWalk(FormatCursor& cursor) {
  while (cursor.depth == 0) {
    FormatItem item;
    if (!DecodeFormatItem(cursor.program + cursor.position, &item) || item.expressionFlags != 0 ||
        item.repeat < 1 || item.width < 0) {
      break;
    }
    const FormatCategory category = item.category;
    if (category == FormatCategory::FormatBegin) {
      ++cursor.steps;
      cursor.position += static_cast<std::size_t>(item.size);
      cursor.reversionPoint = 0;
      cursor.dataDescriptorMet = false;
      continue;
    }
    const bool data = IsDataEditDescriptor(category);
    if (!data && category != FormatCategory::FormatEnd && category != FormatCategory::LiteralText &&
        category != FormatCategory::Slash) {
      break;
    }
    ++cursor.steps;
    cursor.position = category == FormatCategory::FormatEnd ? cursor.reversionPoint
                                                            : cursor.position + static_cast<std::size_t>(item.size);
    if (data) {
      cursor.dataDescriptorMet = true;
      ++cursor.dataReturned;
    }
    cursor.current = item;
    cursor.repeatLeft = item.repeat;
    return true;
  }
  return NextFormatItem(cursor);
}

}  // namespace qmr
