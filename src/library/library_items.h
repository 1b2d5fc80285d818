#pragma once
// What the writing and the reading halves of the library's interface say
// alike about items: the engine's kind of a numeric argument, the bytes of
// one element, the name a message gives a kind, and a text as a message
// shows it.
#include <qmr/records.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "records/write_items.h"

namespace qmr::library_items {

// The longest string an item or a format may be: lengths travel as int32.
inline constexpr std::size_t kLongestString =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// The engine's kind of a numeric argument kind; any other is a character.
constexpr ItemKind ItemKindOf(detail::ArgumentKind kind) {
  using enum detail::ArgumentKind;
  switch (kind) {
    case Logical: return ItemKind::Logical1;
    case Int1: return ItemKind::Int1;
    case Int2: return ItemKind::Int2;
    case Int4: return ItemKind::Int4;
    case Int8: return ItemKind::Int8;
    case Real4: return ItemKind::Real4;
    case Real8: return ItemKind::Real8;
    case Real16: return ItemKind::Real16;
    default: break;
  }
  return ItemKind::Character;
}

constexpr bool IsNumber(detail::ArgumentKind kind) { return ItemKindOf(kind) != ItemKind::Character; }

// The bytes of one element of a numeric kind.
constexpr std::size_t ElementSize(ItemKind kind) {
  switch (kind) {
    case ItemKind::Logical1:
    case ItemKind::Int1: return 1;
    case ItemKind::Int2: return 2;
    case ItemKind::Int4:
    case ItemKind::Real4: return 4;
    case ItemKind::Int8:
    case ItemKind::Real8: return 8;
    default: break;
  }
  return 16;
}

// The C++ type a message names for a kind.
constexpr const char* KindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::Logical1: return "bool";
    case ItemKind::Int1: return "int8_t";
    case ItemKind::Int2: return "int16_t";
    case ItemKind::Int4: return "int32_t";
    case ItemKind::Int8: return "int64_t";
    case ItemKind::Real4: return "float";
    case ItemKind::Real8: return "double";
    case ItemKind::Real16: return "__float128";
    case ItemKind::Character: break;
  }
  return "string";
}

// The text of a format or item as a message shows it: control and non-ASCII
// bytes as \xHH, so that a message is always printable and never cut.
inline std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

}  // namespace qmr::library_items
