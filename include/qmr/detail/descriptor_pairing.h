#pragma once
// Which data edit descriptor of a compiled format takes the n-th item, and
// whether it can take an item of that class: what a literal format checks
// while the program compiles. Not part of the library's interface.
//
// The walk pairs items with descriptors in order, each repeat count and
// group repeat counted, and after the format's end starts again at the last
// top-level group (or at the start when there is none). Moves, text, "/"
// and ":" take no item.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <qmr/detail/format_compiler.h>

namespace qmr {
inline namespace QMR_ABI_NAMESPACE {
namespace detail {

enum class ItemClass : std::uint8_t { logical, integer, real, characters, unknown };
enum class DescriptorClass : std::uint8_t {
  characters_A,
  integer_I,
  bits_B_O_Z,
  logical_L,
  general_G,
  real_F_E_D_EN_ES,
  none,
};

// Why a literal format does not compile with these items: the evaluation
// reads one element past the array named after the pairing at the item's
// number (1-based), which the diagnostic shows ("array subscript value '2'
// is outside the bounds of array 'an_integer_under_F_E_D_EN_or_ES_at_item_number'").
namespace item_mismatches {
inline constexpr char a_logical_under_A_at_item_number[1] = {};
inline constexpr char a_logical_under_I_at_item_number[1] = {};
inline constexpr char a_logical_under_B_O_or_Z_at_item_number[1] = {};
inline constexpr char a_logical_under_F_E_D_EN_or_ES_at_item_number[1] = {};
inline constexpr char an_integer_under_A_at_item_number[1] = {};
inline constexpr char an_integer_under_L_at_item_number[1] = {};
inline constexpr char an_integer_under_F_E_D_EN_or_ES_at_item_number[1] = {};
inline constexpr char a_real_under_A_at_item_number[1] = {};
inline constexpr char a_real_under_I_at_item_number[1] = {};
inline constexpr char a_real_under_L_at_item_number[1] = {};
inline constexpr char a_string_under_I_at_item_number[1] = {};
inline constexpr char a_string_under_B_O_or_Z_at_item_number[1] = {};
inline constexpr char a_string_under_L_at_item_number[1] = {};
inline constexpr char a_string_under_F_E_D_EN_or_ES_at_item_number[1] = {};
}  // namespace item_mismatches

constexpr DescriptorClass ClassOf(int code) {
  using enum FormatCode;
  if (code == static_cast<int>(A) || code == static_cast<int>(AWidth)) return DescriptorClass::characters_A;
  if (code == static_cast<int>(IWidth)) return DescriptorClass::integer_I;
  if (code >= static_cast<int>(OFirst) && code <= static_cast<int>(BFirst) + 2) return DescriptorClass::bits_B_O_Z;
  if (code == static_cast<int>(LWidth)) return DescriptorClass::logical_L;
  if (code == static_cast<int>(GWidth) || code == static_cast<int>(GWidth) + 1) return DescriptorClass::general_G;
  if ((code >= static_cast<int>(DWidth) && code <= static_cast<int>(FWidth)) ||
      (code >= static_cast<int>(ENFirst) && code <= static_cast<int>(ESFirst) + 2))
    return DescriptorClass::real_F_E_D_EN_ES;
  return DescriptorClass::none;
}

constexpr bool Takes(DescriptorClass descriptor, ItemClass item) {
  switch (descriptor) {
    case DescriptorClass::characters_A: return item == ItemClass::characters;
    case DescriptorClass::integer_I: return item == ItemClass::integer;
    case DescriptorClass::bits_B_O_Z: return item == ItemClass::integer || item == ItemClass::real;
    case DescriptorClass::logical_L: return item == ItemClass::logical;
    case DescriptorClass::real_F_E_D_EN_ES: return item == ItemClass::real;
    case DescriptorClass::general_G:
    case DescriptorClass::none: break;
  }
  return true;
}

// Stops a constant evaluation naming the pairing and the item (0-based `item`).
constexpr char ItemDoesNotFitItsEditDescriptor(std::size_t item, ItemClass item_is, DescriptorClass descriptor_is) {
  using enum DescriptorClass;
  namespace m = item_mismatches;
  const std::size_t number = item + 1;
  switch (item_is) {
    case ItemClass::logical:
      if (descriptor_is == characters_A) return m::a_logical_under_A_at_item_number[number];
      if (descriptor_is == integer_I) return m::a_logical_under_I_at_item_number[number];
      if (descriptor_is == bits_B_O_Z) return m::a_logical_under_B_O_or_Z_at_item_number[number];
      return m::a_logical_under_F_E_D_EN_or_ES_at_item_number[number];
    case ItemClass::integer:
      if (descriptor_is == characters_A) return m::an_integer_under_A_at_item_number[number];
      if (descriptor_is == logical_L) return m::an_integer_under_L_at_item_number[number];
      return m::an_integer_under_F_E_D_EN_or_ES_at_item_number[number];
    case ItemClass::real:
      if (descriptor_is == characters_A) return m::a_real_under_A_at_item_number[number];
      if (descriptor_is == integer_I) return m::a_real_under_I_at_item_number[number];
      return m::a_real_under_L_at_item_number[number];
    case ItemClass::characters:
      if (descriptor_is == integer_I) return m::a_string_under_I_at_item_number[number];
      if (descriptor_is == bits_B_O_Z) return m::a_string_under_B_O_or_Z_at_item_number[number];
      if (descriptor_is == logical_L) return m::a_string_under_L_at_item_number[number];
      return m::a_string_under_F_E_D_EN_or_ES_at_item_number[number];
    case ItemClass::unknown: break;
  }
  return 0;
}

class DescriptorPairing {
 public:
  explicit constexpr DescriptorPairing(const std::vector<std::uint8_t>& program) : program_(program) {
    std::size_t at = Decode(0).size;  // past the format begin
    const std::size_t first = at;
    std::size_t reversion = first;
    for (Decoded item = Decode(at); !IsEnd(item.code); item = Decode(at)) {
      if (item.code == static_cast<int>(FormatCode::GroupBegin)) {
        reversion = at;
        at += item.size;
        ListLength(at);
      } else {
        at += item.size;
      }
    }
    first_ = first;
    reversion_ = reversion;
    std::size_t end = first;
    firstLength_ = ListLength(end);
    end = reversion;
    reversionLength_ = ListLength(end);
  }

  // The class of the descriptor that takes item `index`; none when no
  // descriptor would (the run time reports that itself).
  constexpr DescriptorClass For(std::uint64_t index) const {
    if (index < firstLength_) return ClassOf(At(first_, index));
    if (reversionLength_ == 0) return DescriptorClass::none;
    return ClassOf(At(reversion_, (index - firstLength_) % reversionLength_));
  }

 private:
  struct Decoded {
    int code = 0;
    std::size_t size = 4;
    std::uint64_t repeat = 1;
  };

  static constexpr bool IsEnd(int code) {
    return code == static_cast<int>(FormatCode::GroupEnd) || code == static_cast<int>(FormatCode::FormatEnd);
  }
  static constexpr bool IsData(int code) { return code == static_cast<int>(FormatCode::A) || (code >= 29 && code <= 51); }
  static constexpr std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return a > kSaturated - b ? kSaturated : a + b;
  }
  static constexpr std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > kSaturated / b ? kSaturated : a * b;
  }
  static constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;

  constexpr Decoded Decode(std::size_t at) const {
    const std::uint8_t opcode = program_[at];
    Decoded item;
    if (opcode == kLiteralTextOpcode) {
      const std::size_t length = program_[at + 2] | (std::size_t{program_[at + 3]} << 8);
      item.code = static_cast<int>(FormatCode::LiteralText);
      item.size = 4 + (length + 3) / 4 * 4;
    } else if (opcode >= 0x64) {
      item.code = opcode - 0x64 + static_cast<int>(FormatCode::RoundUp);
    } else if (opcode >= 0x35) {
      item.code = opcode - 0x35;
      item.repeat = program_[at + 2] | (std::uint64_t{program_[at + 3]} << 8);
    } else {
      item.code = opcode;
      item.size = 12;
      item.repeat = 0;
      for (int i = 3; i >= 0; --i) item.repeat = item.repeat << 8 | program_[at + 4 + static_cast<std::size_t>(i)];
    }
    return item;
  }

  // The data descriptors from `at` to the end of its list, each counted as
  // often as it is used; `at` moves past the group end or format end.
  constexpr std::uint64_t ListLength(std::size_t& at) const {
    std::uint64_t total = 0;
    for (;;) {
      const Decoded item = Decode(at);
      at += item.size;
      if (IsEnd(item.code)) return total;
      if (item.code == static_cast<int>(FormatCode::GroupBegin)) {
        total = Add(total, Multiply(ListLength(at), item.repeat));
      } else if (IsData(item.code)) {
        total = Add(total, item.repeat);
      }
    }
  }

  // The code of data descriptor `index` of the list from `at`.
  constexpr int At(std::size_t at, std::uint64_t index) const {
    for (;;) {
      const Decoded item = Decode(at);
      at += item.size;
      if (IsEnd(item.code)) return 0;
      if (item.code == static_cast<int>(FormatCode::GroupBegin)) {
        const std::size_t inner = at;
        const std::uint64_t length = ListLength(at);
        const std::uint64_t total = Multiply(length, item.repeat);
        if (index < total) return At(inner, index % length);
        index -= total;
      } else if (IsData(item.code)) {
        if (index < item.repeat) return item.code;
        index -= item.repeat;
      }
    }
  }

  const std::vector<std::uint8_t>& program_;
  std::size_t first_ = 0;
  std::size_t reversion_ = 0;
  std::uint64_t firstLength_ = 0;
  std::uint64_t reversionLength_ = 0;
};

}  // namespace detail
}  // namespace QMR_ABI_NAMESPACE
}  // namespace qmr
