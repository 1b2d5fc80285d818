/*
 * Decodes write item-list entries into OutputItems and classifies item kinds.
 */
#include "records/write_items.h"

namespace qmr {

// Every kind except Character counts as numeric, Logical1 included.
bool IsNumericKind(ItemKind kind) { return kind != ItemKind::Character; }

ItemListEntry ReadItemList(ItemList itemList, const void* itemAddress) {
  ItemListEntry entry;
  if (itemList[0] == kEndOfStatement || itemList[0] == kMoreItems) {
    entry.terminator = itemList[0];
    return entry;
  }
  OutputItem item;
  item.kind = static_cast<ItemKind>(itemList[0]);
  // Form 4 takes the length and text from the CharacterArgument; any other form takes the address
  // as the value's and leaves the length at 0.
  if (itemList[1] == kFormLengthAndAddress) {
    const auto* argument = static_cast<const CharacterArgument*>(itemAddress);
    item.length = argument->length;
    item.address = argument->text;
  } else {
    item.address = itemAddress;
  }
  entry.item = item;
  entry.terminator = itemList[2];
  return entry;
}

}  // namespace qmr
