#include "formats/format_program.h"

#include <array>
#include <cstring>

namespace qmr {

namespace {

enum class Layout : std::uint8_t {
  NoOperand,          // format begin and end, group end, modes, Q, "$", ":"
  Repeat,             // u16 repeat at 2
  Value,              // u16 value at 2, no repeat
  RepeatWidth,        // repeat in byte 1, u16 width at 2
  RepeatWidthDigits,  // repeat in byte 1, width in byte 2, digits in byte 3
  Text,               // literal text: u16 length at 2, the text after the header
  Long,               // 12 bytes
};

// The category `offset` places after `first` in the byte code's numbering,
// for the forms that have no name of their own.
constexpr FormatCategory After(FormatCategory first, int offset) {
  return static_cast<FormatCategory>(static_cast<int>(first) + offset);
}

// The categories of the short opcodes 0x51 to 0x63, in opcode order.
constexpr std::array<FormatCategory, 19> kShortWidthCategories = {FormatCategory::AWidth,
                                                                  FormatCategory::DWidth,
                                                                  FormatCategory::EWidth,
                                                                  FormatCategory::FWidth,
                                                                  FormatCategory::GWidth,
                                                                  FormatCategory::ListInteger,
                                                                  FormatCategory::IWidth,
                                                                  FormatCategory::LWidth,
                                                                  FormatCategory::OFirst,
                                                                  After(FormatCategory::OFirst, 1),
                                                                  FormatCategory::ZFirst,
                                                                  After(FormatCategory::ZFirst, 1),
                                                                  FormatCategory::BFirst,
                                                                  After(FormatCategory::BFirst, 1),
                                                                  After(FormatCategory::BFirst, 2),
                                                                  FormatCategory::ENFirst,
                                                                  After(FormatCategory::ENFirst, 1),
                                                                  FormatCategory::ESFirst,
                                                                  After(FormatCategory::ESFirst, 1)};

struct OpcodeInfo {
  FormatCategory category = FormatCategory::None;
  bool isLong = false;
  bool valid = false;
};

// Long opcodes up to 0x33 are their category's own number; the short ones
// count from 0x35 (category 0 up), and the rounding and decimal modes have a
// short and a long run of their own.
constexpr OpcodeInfo InfoOf(std::uint8_t opcode) {
  if (opcode == 0x1C) return {FormatCategory::LiteralText, false, true};
  if (opcode <= 0x33) return {After(FormatCategory::None, opcode), true, true};
  if (opcode >= 0x35 && opcode <= 0x50) return {After(FormatCategory::None, opcode - 0x35), false, true};
  if (opcode >= 0x51 && opcode <= 0x63) return {kShortWidthCategories[opcode - 0x51], false, true};
  if (opcode >= 0x64 && opcode <= 0x6B) return {After(FormatCategory::RoundUp, opcode - 0x64), false, true};
  if (opcode >= 0x6C && opcode <= 0x73) return {After(FormatCategory::RoundUp, opcode - 0x6C), true, true};
  return {};  // 0x34 and 0x74 up
}

constexpr bool InVocabulary(FormatCategory category) {
  return (category >= FormatCategory::FormatBegin && category <= FormatCategory::ESLast) ||
         (category >= FormatCategory::RoundUp && category <= FormatCategory::DecimalPoint);
}

constexpr bool IsDataEditCategory(FormatCategory category) {
  return (category >= FormatCategory::A && category <= FormatCategory::Z) ||
         (category >= FormatCategory::AWidth && category <= FormatCategory::ESLast);
}

// Categories whose item may be repeated: group begin, "/" and the data edit
// descriptors.
constexpr bool IsRepeatable(FormatCategory category) {
  return category == FormatCategory::GroupBegin || category == FormatCategory::Slash ||
         IsDataEditCategory(category);
}

// The short layout of a category. The O, Z and B forms come in a width-only
// form (the first of each group) and forms with a second number; nothing
// here edits them, so only their size matters for the walk.
constexpr Layout ShortLayoutOf(FormatCategory category) {
  using enum FormatCategory;
  switch (category) {
    case GroupBegin:
    case SkipColumns:
    case Slash:
    case A:
    case D:
    case E:
    case F:
    case G:
    case I:
    case L:
    case O:
    case Z: return Layout::Repeat;
    case ScaleFactor:
    case Tab:
    case TabLeft:
    case TabRight: return Layout::Value;
    case LiteralText: return Layout::Text;
    case AWidth:
    case ListInteger:
    case LWidth:
    case OFirst:
    case ZFirst:
    case BFirst: return Layout::RepeatWidth;
    default: break;
  }
  if (category >= AWidth && category <= ESLast) {
    return Layout::RepeatWidthDigits;
  }
  return Layout::NoOperand;
}

// What decoding needs of each opcode, worked out once: a statement decodes
// an item at every step of its walk.
struct OpcodeEntry {
  FormatCategory category = FormatCategory::None;
  Layout layout = Layout::NoOperand;
  bool valid = false;
  bool repeatable = false;
};

constexpr std::array<OpcodeEntry, 256> kOpcodeTable = [] {
  std::array<OpcodeEntry, 256> table{};
  for (int opcode = 0; opcode < 256; ++opcode) {
    const OpcodeInfo info = InfoOf(static_cast<std::uint8_t>(opcode));
    if (!info.valid || !InVocabulary(info.category)) continue;
    table[static_cast<std::size_t>(opcode)] = {info.category,
                                               info.isLong ? Layout::Long : ShortLayoutOf(info.category), true,
                                               IsRepeatable(info.category)};
  }
  return table;
}();

std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

std::int32_t I32(const std::uint8_t* at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                             (static_cast<std::uint32_t>(at[2]) << 16) |
                             (static_cast<std::uint32_t>(at[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

bool IsDataEditDescriptor(FormatCategory category) { return IsDataEditCategory(category); }

bool DecodeFormatItem(const std::uint8_t* at, FormatItem* item) {
  const OpcodeEntry& entry = kOpcodeTable[at[0]];
  if (!entry.valid) {
    return false;
  }
  FormatItem out;
  out.opcode = at[0];
  out.category = entry.category;
  out.size = 4;
  switch (entry.layout) {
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
