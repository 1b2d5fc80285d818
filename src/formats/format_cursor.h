#pragma once
// FormatCursor and NextFormatItem: one statement's walk over its format
// program.
//
// The walk handles the control items itself (groups, kP, the sign, rounding
// and decimal modes, BN and BZ) and stops at every item that needs the
// statement: the data edit descriptors, the column moves (nX, Tn, TLn,
// TRn), "/", ":", "$", Q, literal text and format end. At format end the position goes back to the reversion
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

// Groups nest at most this deep; a deeper program is a format error. The
// system's programs have no groups at all.
inline constexpr std::size_t kMaxFormatGroupDepth = 16;

struct FormatGroup {
  std::int32_t repeatLeft = 0;
  std::size_t afterBegin = 0;        // offset just after the group begin
  std::uint64_t returnedAtPass = 0;  // `returned` when this pass began
};

struct FormatCursor {
  const std::uint8_t* program = nullptr;
  std::size_t position = 0;        // offset of the next item to read
  std::size_t reversionPoint = 0;  // offset of the program start or a top-level group begin

  // The current item and its remaining uses, the current one included.
  FormatItem current;
  std::int32_t repeatLeft = 0;

  std::array<FormatGroup, kMaxFormatGroupDepth> groups{};
  std::size_t depth = 0;

  std::int32_t scaleFactor = 0;  // k
  SignMode sign = SignMode::ProcessorDefault;
  RoundingRequest rounding = RoundingRequest::None;
  DecimalMode decimal = DecimalMode::Point;

  // A data edit descriptor was returned since the reversion point was last
  // (re)entered: the program start or a top-level group begin.
  bool dataDescriptorMet = false;
  std::uint64_t returned = 0;  // items returned to the statement so far
  int deferredError = 0;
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
// A group pass that returns nothing to the statement would return nothing on
// any later pass either (control items only set state), so its remaining
// repeats are skipped.
[[nodiscard]] bool NextFormatItem(FormatCursor& cursor);

}  // namespace qmr
