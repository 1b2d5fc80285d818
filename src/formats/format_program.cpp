#include "formats/format_program.h"

#include <array>
#include <cstring>

namespace qmr {

namespace {

using format_program_detail::Layout;
using format_program_detail::OpcodeEntry;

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

// Categories whose item may be repeated: group begin, "/" and the data edit
// descriptors.
constexpr bool IsRepeatable(FormatCategory category) {
  return category == FormatCategory::GroupBegin || category == FormatCategory::Slash ||
         IsDataEditDescriptor(category);
}

// The short layout of a category. The O, Z and B forms come in a width-only
// form (the first of each group) and forms with a second number; nothing
// here edits them, so only their size matters for the walk.
constexpr Layout ShortLayoutOf(FormatCategory category) {
  using enum detail::FormatCode;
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

constexpr std::array<OpcodeEntry, 256> kTable = [] {
  std::array<OpcodeEntry, 256> table{};
  for (int opcode = 0; opcode < 256; ++opcode) {
    const OpcodeInfo info = InfoOf(static_cast<std::uint8_t>(opcode));
    if (!info.valid || !InVocabulary(info.category)) continue;
    table[static_cast<std::size_t>(opcode)] = {
        info.category, info.isLong ? Layout::Long : ShortLayoutOf(info.category), IsRepeatable(info.category)};
  }
  return table;
}();

}  // namespace

constinit const std::array<OpcodeEntry, 256> format_program_detail::kOpcodeTable = kTable;

}  // namespace qmr
