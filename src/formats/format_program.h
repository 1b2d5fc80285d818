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
#include <array>
#include <cstdint>

#include <qmr/detail/format_compiler.h>

namespace qmr {

// The descriptor an item stands for: the byte code's own numbering, the
// one the format-text compiler writes.
using FormatCategory = detail::FormatCode;

// True for the categories that consume an item (19 to 27 and 29 to 51).
constexpr bool IsDataEditDescriptor(FormatCategory category) {
  return (category >= FormatCategory::A && category <= FormatCategory::Z) ||
         (category >= FormatCategory::AWidth && category <= FormatCategory::ESLast);
}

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

namespace format_program_detail {

enum class Layout : std::uint8_t {
  NoOperand,          // format begin and end, group end, modes, Q, "$", ":"
  Repeat,             // u16 repeat at 2
  Value,              // u16 value at 2, no repeat
  RepeatWidth,        // repeat in byte 1, u16 width at 2
  RepeatWidthDigits,  // repeat in byte 1, width in byte 2, digits in byte 3
  Text,               // literal text: u16 length at 2, the text after the header
  Long,               // 12 bytes
  Invalid,            // no item
};

// What decoding needs of each opcode, worked out once (format_program.cpp):
// a statement decodes an item at every step of its walk.
struct OpcodeEntry {
  FormatCategory category = FormatCategory::None;
  Layout layout = Layout::Invalid;
  bool repeatable = false;
};
extern const std::array<OpcodeEntry, 256> kOpcodeTable;

inline std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

inline std::int32_t I32(const std::uint8_t* at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                             (static_cast<std::uint32_t>(at[2]) << 16) |
                             (static_cast<std::uint32_t>(at[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

}  // namespace format_program_detail

// Decodes the item at `at`. Returns false when the opcode is not an item
// (0x34, 0x74 and above, or one whose category is 0). Inline: the walk
// decodes at every step.
inline bool DecodeFormatItem(const std::uint8_t* at, FormatItem* item) {
  using namespace format_program_detail;
  const OpcodeEntry& entry = kOpcodeTable[at[0]];
  FormatItem out;
  out.opcode = at[0];
  out.category = entry.category;
  out.size = 4;
  switch (entry.layout) {
    case Layout::Invalid: return false;
    case Layout::NoOperand: break;
    case Layout::Repeat: out.repeat = U16(at + 2); break;
    case Layout::Value: out.width = U16(at + 2); break;
    case Layout::RepeatWidth:
      out.repeat = at[1];
      out.width = U16(at + 2);
      break;
    case Layout::RepeatWidthDigits:
      out.repeat = at[1];
      out.width = at[2];
      out.digits = at[3];
      break;
    case Layout::Text:
      out.width = U16(at + 2);
      out.text = reinterpret_cast<const char*>(at + 4);
      out.size = 4 + (out.width + 3) / 4 * 4;
      break;
    case Layout::Long:
      out.size = 12;
      out.expressionFlags = at[1];
      out.exponent = at[2];
      out.digits = at[3];
      out.repeat = I32(at + 4);
      out.width = I32(at + 8);
      break;
  }
  if (out.category == FormatCategory::SkipColumns) {
    // n is carried where the repeat count of other items is.
    out.width = out.repeat;
    out.repeat = 1;
  } else if (!entry.repeatable) {
    out.repeat = 1;
  }
  *item = out;
  return true;
}

}  // namespace qmr
