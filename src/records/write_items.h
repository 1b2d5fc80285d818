#pragma once
// The items of a write statement and the byte-coded list that describes them.
//
// An item list is a sequence of two-byte entries: (kind code, argument form)
// for an item, then a terminator (1, 0) when the statement ends after it or
// (2, 0) when more items follow in a later call. Form 1: the value lies at the
// item address; form 4: the item address points at a CharacterArgument.
// Example: a caption followed by a binary32 value is written with
// {56, 4, 2, 0} and the caption, then {26, 1, 1, 0} and the value.
#include <cstdint>
#include <optional>

namespace qmr {

enum class ItemKind : std::uint8_t {
  Character = 56,
  Int1 = 5,
  Int2 = 7,
  Int4 = 9,
  Int8 = 11,
  Real4 = 26,
  Real8 = 48,
  Real16 = 50,
  // A one-byte logical (a C++ bool): zero is false, anything else true. Its
  // code is the free even one below the integer of its size.
  Logical1 = 4,
};

inline constexpr std::uint8_t kEndOfStatement = 1;
inline constexpr std::uint8_t kMoreItems = 2;
inline constexpr std::uint8_t kFormValue = 1;
inline constexpr std::uint8_t kFormLengthAndAddress = 4;

struct CharacterArgument {
  std::int32_t length = 0;
  const char* text = nullptr;
};

// A statement's item list: the bytes described above.
using ItemList = const std::uint8_t*;

// One item as the write statements see it.
struct OutputItem {
  ItemKind kind = ItemKind::Character;
  std::int32_t length = 0;        // Character items
  const void* address = nullptr;  // the first character, or the value
};

// Reads one entry of an item list: the item (nothing for a terminator) and
// the terminator that follows it. The list and its item address are trusted:
// they are constant data of the program.
struct ItemListEntry {
  std::optional<OutputItem> item;
  std::uint8_t terminator = kEndOfStatement;  // after the item, or alone
};
ItemListEntry ReadItemList(ItemList itemList, const void* itemAddress);

bool IsNumericKind(ItemKind kind);

}  // namespace qmr
