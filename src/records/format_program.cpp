#include "records/format_program.h"

#include <array>
#include <cstring>

namespace qmr {

namespace {

enum class Layout : std::uint8_t {
  NoOperand,        // format begin and end, group end, modes, Q, "$", ":"
  Repeat,           // u16 repeat at 2
  Value,            // u16 value at 2, no repeat
  RepeatWidth,      // repeat in byte 1, u16 width at 2
  RepeatWidthDigits,  // repeat in byte 1, width in byte 2, digits in byte 3
  Text,             // literal text: u16 length at 2, the text after the header
  Long,             // 12 bytes
};

// The categories of the short opcodes 0x51 to 0x63, in opcode order.
constexpr std::array<std::uint8_t, 19> kShortWidthCategories = {
    29, 30, 31, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50};

struct OpcodeInfo {
  std::uint8_t category = 0;
  bool isLong = false;
  bool valid = false;
};

OpcodeInfo InfoOf(std::uint8_t opcode) {
  if (opcode == 0x1C) return {28, false, true};
  if (opcode <= 0x33) return {opcode, true, true};
  if (opcode >= 0x35 && opcode <= 0x50) return {static_cast<std::uint8_t>(opcode - 0x35), false, true};
  if (opcode >= 0x51 && opcode <= 0x63) return {kShortWidthCategories[opcode - 0x51], false, true};
  if (opcode >= 0x64 && opcode <= 0x6B) return {static_cast<std::uint8_t>(108 + opcode - 0x64), false, true};
  if (opcode >= 0x6C && opcode <= 0x73) return {static_cast<std::uint8_t>(108 + opcode - 0x6C), true, true};
  return {};  // 0x34 and 0x74 up
}

bool InVocabulary(std::uint8_t category) {
  return (category >= 1 && category <= 51) || (category >= 108 && category <= 115);
}

// Categories whose item may be repeated: group begin, "/" and the data edit
// descriptors.
bool IsRepeatable(FormatCategory category) {
  return category == FormatCategory::GroupBegin || category == FormatCategory::Slash ||
         IsDataEditDescriptor(category);
}

// The short layout of a category. The O, Z and B forms come in a width-only
// form (the first of each group) and forms with a second number; nothing
// here edits them, so only their size matters for the walk.
Layout ShortLayoutOf(std::uint8_t category) {
  switch (category) {
    case 3: case 11: case 18:
    case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27:
      return Layout::Repeat;
    case 10: case 12: case 13: case 14:
      return Layout::Value;
    case 28:
      return Layout::Text;
    case 29: case 36: case 38: case 39: case 41: case 43:
      return Layout::RepeatWidth;
    default:
      break;
  }
  if (category >= 29 && category <= 51) {
    return Layout::RepeatWidthDigits;
  }
  return Layout::NoOperand;
}

std::uint16_t U16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::int32_t I32(const std::uint8_t* at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                             (static_cast<std::uint32_t>(at[2]) << 16) |
                             (static_cast<std::uint32_t>(at[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

bool IsDataEditDescriptor(FormatCategory category) {
  const auto c = static_cast<std::uint8_t>(category);
  return (c >= 19 && c <= 27) || (c >= 29 && c <= 51);
}

bool DecodeFormatItem(const std::uint8_t* at, FormatItem* item) {
  const OpcodeInfo info = InfoOf(at[0]);
  if (!info.valid || !InVocabulary(info.category)) {
    return false;
  }
  FormatItem out;
  out.opcode = at[0];
  out.category = static_cast<FormatCategory>(info.category);
  const Layout layout = info.isLong ? Layout::Long : ShortLayoutOf(info.category);
  out.size = 4;
  switch (layout) {
    case Layout::NoOperand:
      break;
    case Layout::Repeat:
      out.repeat = U16(at + 2);
      break;
    case Layout::Value:
      out.width = U16(at + 2);
      break;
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
  } else if (!IsRepeatable(out.category)) {
    out.repeat = 1;
  }
  *item = out;
  return true;
}

}  // namespace qmr
