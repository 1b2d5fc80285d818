#pragma once
// FormatProgram: the byte code of a compiled format, and the decoding of one
// of its items.
//
// A program is a sequence of items, each starting with an opcode byte; all
// multi-byte fields are little-endian. Long items are 12 bytes:
//   opcode, expression flags, e, d, r (int32 at 4), w (int32 at 8)
// (for kP the w field holds k, for nX the r field holds n, for Tn/TLn/TRn the
// w field holds n). Short items are 4 bytes, opcode and three operand bytes
// whose layout depends on the category; literal text is a 4-byte header
// (length as u16 at 2) followed by the text, padded to a multiple of 4.
// Example: 1F 00 00 06 01 00 00 00 0F 00 00 00 is E15.6 (long, category 31,
// d = 6, r = 1, w = 15); 48 00 01 00 is A (short, category 19, repeat 1).
#include <cstdint>

namespace qmr {

// The descriptor an item stands for. The numbering is the byte code's own;
// gaps in it are categories the byte code names but nothing here edits.
enum class FormatCategory : std::uint8_t {
  None = 0,
  FormatBegin = 1,
  FormatEnd = 2,
  GroupBegin = 3,
  GroupEnd = 4,
  BlankNull = 5,     // BN
  BlankZero = 6,     // BZ
  SignPlus = 7,      // SP
  SignSuppress = 8,  // SS
  SignDefault = 9,   // S
  ScaleFactor = 10,  // kP
  SkipColumns = 11,  // nX
  Tab = 12,          // Tn
  TabLeft = 13,      // TLn
  TabRight = 14,     // TRn
  Q = 15,
  Dollar = 16,  // "$" or backslash
  Colon = 17,
  Slash = 18,
  A = 19,  // 19 to 27: descriptors without width
  D = 20,
  E = 21,
  F = 22,
  G = 23,
  I = 24,
  L = 25,
  O = 26,
  Z = 27,
  LiteralText = 28,
  AWidth = 29,          // Aw
  DWidth = 30,          // Dw.d
  EWidth = 31,          // Ew.d
  EWidthExponent = 32,  // Ew.dEe
  FWidth = 33,          // Fw.d
  GWidth = 34,          // Gw.d
  GWidthExponent = 35,  // Gw.dEe
  ListInteger = 36,     // the integer field of list-directed output
  IWidth = 37,          // Iw.m
  LWidth = 38,          // Lw
  OFirst = 39,          // 39, 40: O forms
  ZFirst = 41,          // 41, 42: Z forms
  BFirst = 43,          // 43 to 45: B forms
  ENFirst = 46,         // 46 to 48: EN forms
  ESFirst = 49,         // 49 to 51: ES forms
  ESLast = 51,
  RoundUp = 108,          // RU
  RoundDown = 109,        // RD
  RoundZero = 110,        // RZ
  RoundNearest = 111,     // RN
  RoundCompatible = 112,  // RC
  RoundProcessor = 113,   // RP
  DecimalComma = 114,     // DC
  DecimalPoint = 115,     // DP
  // Not in the byte code: the walk's own item for the remaining passes of a
  // group that only moved, made into one move (format_cursor.h).
  ColumnMoves = 255,
};

// True for the categories that consume an item (19 to 27 and 29 to 51).
bool IsDataEditDescriptor(FormatCategory category);

// One decoded item. `repeat` is 1 for items that carry no repeat count.
struct FormatItem {
  FormatCategory category = FormatCategory::None;
  std::uint8_t opcode = 0;
  std::uint8_t expressionFlags = 0;
  std::int32_t size = 0;  // bytes the item takes in the program
  std::int32_t repeat = 1;
  std::int32_t width = 0;      // w; k for kP; n for nX, Tn, TLn, TRn
  std::int16_t digits = 0;     // d (m for Iw.m and the like)
  std::int16_t exponent = 0;   // e, 0 when not given
  const char* text = nullptr;  // literal text, `width` characters
};

// Decodes the item at `at`. Returns false when the opcode is not an item
// (0x34, 0x74 and above, or one whose category is 0).
bool DecodeFormatItem(const std::uint8_t* at, FormatItem* item);

}  // namespace qmr
