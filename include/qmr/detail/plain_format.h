#pragma once
// Whether a compiled format is plain, decided once: while the program
// compiles for a literal format, when a qmr::Format is made for a kept one.
// Not part of the library's interface: include <qmr/records.h>.
//
// A format is plain when, between its begin and end, it holds only literal
// text and data edit descriptors without a repeat count: no group, no "/",
// ":", move, scale factor or mode. Its record is its pieces side by side,
// one item for each descriptor, so a write under it needs no format walk,
// and the pieces of a program found plain are read without checking them
// again. Example: "('x=', ES24.16)" is the text "x=" and ES with w 24, d 16.
#include <cstdint>

#include <qmr/detail/format_compiler.h>

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {
namespace detail {

enum class Plainness : std::uint8_t {
  // Not decided: a form of the byte code that the compiler does not write
  // (the run time's own decoder reads those), or no program at hand.
  unknown,
  plain,
  not_plain,
};

// One piece of a plain program, as the compiler writes it: the format end,
// literal text, a short A or a long data edit descriptor.
struct PlainPiece {
  FormatCode code = FormatCode::FormatEnd;
  std::uint8_t exponent = 0;  // e
  std::uint8_t digits = 0;    // d, or m of Iw.m, Ow.m, Zw.m, Bw.m
  std::int32_t width = 0;     // w; the length of literal text, which follows a 4-byte header
  std::uint32_t size = 4;     // bytes the piece takes in the program
};

namespace plain_format_detail {

inline constexpr std::uint8_t kShortCodesFrom = 0x35;  // short opcodes 0x35 to 0x50 are codes 0 to 27
inline constexpr std::uint8_t kLongCodesTo = 0x33;     // long opcodes are the code itself
inline constexpr std::uint8_t kShortWidthFrom = 0x51;  // short forms with a width, 0x51 to 0x63
inline constexpr std::uint8_t kShortWidthTo = 0x63;
inline constexpr std::uint8_t kShortBegin =
    kShortCodesFrom + static_cast<std::uint8_t>(FormatCode::FormatBegin);
inline constexpr std::uint8_t kShortEnd = kShortCodesFrom + static_cast<std::uint8_t>(FormatCode::FormatEnd);
inline constexpr std::uint8_t kShortA = kShortCodesFrom + static_cast<std::uint8_t>(FormatCode::A);

constexpr std::int32_t U16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }
constexpr std::int64_t I32(const std::uint8_t* at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                             (static_cast<std::uint32_t>(at[2]) << 16) |
                             (static_cast<std::uint32_t>(at[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

// The descriptors that take an item and carry a width (A takes the item's
// own): what a plain record can hold. D to Z without a width and the
// list-directed integer field are never edited in a format's record.
constexpr bool HasField(int code) {
  return code == static_cast<int>(FormatCode::A) ||
         (code >= static_cast<int>(FormatCode::AWidth) && code <= static_cast<int>(FormatCode::ESLast) &&
          code != static_cast<int>(FormatCode::ListInteger));
}

}  // namespace plain_format_detail

// The piece at `item` of a program that PlainnessOf found plain.
constexpr PlainPiece ReadPlainPiece(const std::uint8_t* item) {
  namespace d = plain_format_detail;
  PlainPiece piece;
  switch (item[0]) {
    case d::kShortEnd: break;
    case kLiteralTextOpcode:
      piece.code = FormatCode::LiteralText;
      piece.width = d::U16(item + 2);
      piece.size = 4 + static_cast<std::uint32_t>(piece.width + 3) / 4 * 4;
      break;
    case d::kShortA: piece.code = FormatCode::A; break;
    default:
      piece.code = static_cast<FormatCode>(item[0]);
      piece.exponent = item[2];
      piece.digits = item[3];
      piece.width = static_cast<std::int32_t>(d::I32(item + 8));
      piece.size = 12;
      break;
  }
  return piece;
}

constexpr Plainness PlainnessOf(const std::uint8_t* program) {
  namespace d = plain_format_detail;
  constexpr int kBegin = static_cast<int>(FormatCode::FormatBegin);
  constexpr int kEnd = static_cast<int>(FormatCode::FormatEnd);
  if (program[0] != d::kShortBegin) return Plainness::unknown;
  for (const std::uint8_t* item = program + 4;; item += ReadPlainPiece(item).size) {
    const std::uint8_t opcode = item[0];
    if (opcode == d::kShortEnd) return Plainness::plain;
    if (opcode == kLiteralTextOpcode) continue;
    if (opcode == d::kShortA) {
      if (d::U16(item + 2) != 1) return Plainness::not_plain;
    } else if (opcode <= d::kLongCodesTo && opcode != kBegin && opcode != kEnd) {
      // Expression flags name numbers the call would supply.
      if (!d::HasField(opcode) || item[1] != 0 || d::I32(item + 4) != 1 || d::I32(item + 8) < 0) {
        return Plainness::not_plain;
      }
    } else if ((opcode >= d::kShortWidthFrom && opcode <= d::kShortWidthTo) || opcode == kBegin ||
               opcode == kEnd) {
      return Plainness::unknown;
    } else {
      // Groups, moves, modes, "/" and ":" in either form; a byte that is no
      // item is not plain either.
      return Plainness::not_plain;
    }
  }
}

}  // namespace detail
}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr
